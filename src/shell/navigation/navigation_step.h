// The first decision about a navigation action. WebKitGTK does not say whether an action
// navigates the main frame or a frame, so this step decides only what can be decided
// without knowing; what the main frame does is settled later (see page_navigation.h).
#pragma once

#include "url/url.h"

namespace quillora::shell {

enum class NavigationStep {
  // Load it. Kept addresses, and web pages, data: and blob: documents, which a frame
  // shows in place; a top-level one the rule sends away is refused at its response and
  // handed out (a top-level link is stopped earlier, see link_clicks.h).
  load,
  // Let the engine try an address it cannot show (mailto:, tel:, application schemes):
  // the attempt fails harmlessly, and only a failure of the main frame is handed out.
  try_load,
  // Not loaded; handed out at once (the user asked for it, or the engine could show it
  // but must not: files and the app's own pages).
  hand_out,
  // Not loaded and not handed anywhere: other in-page kinds the window does not keep.
  refuse,
};

// Kinds that live inside a page and mean nothing anywhere else (about:, data:, blob:,
// javascript:): never handed out.
bool in_page(const url::Url& target);

// `kept`: the window's rule keeps `target` at the top level. `user_gesture`: the user
// clicked or typed for it.
NavigationStep first_step(const url::Url& target, bool kept, bool user_gesture);

}  // namespace quillora::shell
