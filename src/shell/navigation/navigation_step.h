// The first decision about a navigation action. WebKitGTK does not say whether an action
// navigates the main frame or a frame, so this step decides only what can be decided
// without knowing; what the main frame does is settled later (see page_navigation.h).
#pragma once

#include "shell/navigation/schemes.h"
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

// `kept`: the window's rule keeps `target` at the top level. `user_asked`: the user's
// gesture started it.
//
// The gesture here only routes an address the window does not keep: one the user asked
// for goes out at once, whichever frame it came from, while a page's own attempt is let
// fail so that only the main frame's reaches the program. Whether what goes out may reach
// the system's opener is not decided here: the program's OpenerGate (app/opener_gate.h)
// owns that, from the same gesture carried in the OpenRequest.
NavigationStep first_step(const url::Url& target, bool kept, bool user_asked);

}  // namespace quillora::shell
