// Which downloads a page may start. Only the window's own site, in its top-level
// document: a download of another site's address, or one a frame's response turned into,
// is refused. As browsers do, a page's first download without the user's click or key
// goes through (a script's export after a click often loses the gesture on the way);
// further ones without one wait for the user to click or type in that page again. A few
// run at once at most.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "shell/navigation/recent_navigations.h"

namespace quillora::shell {

inline constexpr std::size_t max_running_downloads = 4;

enum class DownloadRefusal { other_site, from_frame, too_many, no_gesture, visiting };

// Words for the log: "from another site", ...
std::string_view describe(DownloadRefusal refusal);

// Whether `download_uri` is of the same origin as `page_uri`: an http(s) address with the
// same scheme, host and port, or a blob: the page's origin made. Addresses that carry no
// origin (data:, about:, file:) are of none.
bool of_own_origin(std::string_view download_uri, std::string_view page_uri);

// One page's allowance of downloads without a user's gesture.
class GestureAllowance {
 public:
  // Whether a download may start; one without a gesture uses the allowance up.
  bool admit(bool user_gesture);
  // The user clicked or typed in the page.
  void user_input() { spare_ = true; }

 private:
  bool spare_ = true;
};

// What a page's navigations and responses said about a download's address (RequestFacts)
// is in the view's record of recent navigations (shell/navigation/recent_navigations.h):
// WebKit tells neither on the download itself.

// The one decision for a download of `uri` from a page showing `page_uri`, with
// `running` downloads already going. Nothing: it may start. The allowance is used only
// by a download that passes every other check.
std::optional<DownloadRefusal> refuse_download(std::string_view uri, std::string_view page_uri,
                                               RequestFacts facts, std::size_t running,
                                               GestureAllowance& allowance);

}  // namespace quillora::shell
