// The one decision about each navigation of a view, step by step, in no toolkit's words.
// The rule is asked once at each step that can change the outcome: at the navigation
// action; at a response or failure only when its action's verdict was not noted; at a
// commit only for a document whose response was not seen, or whose origin it inherited (an
// about: document, whose verdict waits until it tells its origin). What an action was told
// is noted in the view's record of recent navigations, which downloads read too. A
// redirect is an action of its own, with its own verdict. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shell/navigation/navigation_request.h"
#include "shell/navigation/navigation_step.h"
#include "shell/navigation/recent_navigations.h"
#include "shell/navigation/shown_document.h"
#include "shell/window.h"

namespace quillora::shell {

// What a main frame's response, or a failure, does to the window.
struct Settled {
  NavigationVerdict where = NavigationVerdict::home;
  bool user_gesture = false;  // of the action that started it
};

enum class ResponseStep {
  go_on,     // the engine shows it, or makes a download of it: a frame's, or one kept
  refuse,    // the main frame's response to an address that does not parse
  hand_out,  // refused, and handed out: the rule sends it away
};

struct ResponseDecision {
  ResponseStep step = ResponseStep::go_on;
  bool user_gesture = false;  // of the action that started it
};

class NavigationDecisions {
 public:
  // `rule` empty: everything is home. `record`: the view's, shared with its downloads.
  NavigationDecisions(NavigationRule rule, std::shared_ptr<RecentNavigations> record);

  // The rule's verdict on `target`, reached by `kind` from the document `from`: one
  // question to the rule.
  NavigationVerdict ask(const url::Url& target, NavigationKind kind, const std::string& from) const;

  // The navigation-action step. `top_level_link` is asked only about a web page's link the
  // rule sends away: whether the link script saw the user click it in the top-level
  // document (nothing when it saw no such click); such a link leaves before its site hears
  // of it.
  NavigationStep action(const NavigationRequest& request,
                        const std::function<std::optional<bool>()>& top_level_link);
  // An action judged by nothing but its address (one that does not parse, one just dropped
  // on the window): refused, and noted for the downloads only.
  void refused_unjudged(std::string_view address, bool user_gesture);

  // The response step, for every response (a frame's too); `target` is the parsed address
  // of a main frame's response, if it parses (a frame's is not read). A main frame's
  // response is settled with its action's verdict.
  ResponseDecision response(std::string_view address, const std::optional<url::Url>& target,
                            bool main_frame, const std::string& from);
  // A failure of the navigation to `address`: what its action was told, or the rule's
  // verdict on a script's navigation when nothing was noted.
  Settled failure(std::string_view address, const url::Url& target, const std::string& from);
  // Whether a navigation still waiting for its response is the window's own site.
  bool home_in_flight(std::string_view address, const url::Url& target,
                      const std::string& from) const;

  // The commit step: the verdict on the document the main frame now shows, home or a
  // visit. The main frame's response, when it was seen, already said; an about: document is
  // asked about, with the origin it is known to have taken (see learn_origin).
  NavigationVerdict committed(const ShownDocument& document);
  // The shown document's verdict, asked anew: its origin is now known.
  NavigationVerdict judge(const ShownDocument& document) const;

  // A new window a page asks for may be a pop-up of ours: a script's window.open (not a
  // link's target) with the user's gesture, from a page at home.
  static bool may_pop_up(const NavigationRequest& request, const ShownDocument& shown);
  // What a pop-up may start on: a web page, or about:blank that its opener's script then
  // sends on.
  static bool pop_up_may_start_on(const url::Url& target);

 private:
  // The last main-frame response let through, for the commit that follows it.
  struct LetThrough {
    std::string address;
    NavigationVerdict where = NavigationVerdict::home;
  };

  // The same, for its address already read.
  NavigationVerdict judge(const ShownDocument& document, const url::Url& address) const;

  NavigationRule rule_;
  std::shared_ptr<RecentNavigations> record_;
  std::optional<LetThrough> let_through_;
};

}  // namespace quillora::shell
