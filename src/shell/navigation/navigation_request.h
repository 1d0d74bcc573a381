// One navigation as the engine tells it, in no toolkit's words: what the view's navigation
// glue builds at each step (the action, the new window a page asks for) and the decisions
// read (navigation_decisions.h).
#pragma once

#include <string>

#include "shell/window.h"
#include "url/url.h"

namespace quillora::shell {

struct NavigationRequest {
  // The address as the engine names it: the key its later steps (response, failure,
  // download) are matched by.
  std::string address;
  url::Url target;
  // A link click, a form, a redirect, a script's navigation or one through the history.
  NavigationKind kind = NavigationKind::script;
  // A page asks for a window of its own (target="_blank", window.open).
  bool new_window = false;
  // The user's click, key or form started it, not a page's script by itself.
  bool user_gesture = false;
  // The document the main frame showed when it began; empty before its first.
  std::string from;
};

}  // namespace quillora::shell
