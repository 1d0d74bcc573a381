// Hands addresses that leave the app's windows to the desktop, which opens them with the
// user's default application: web pages in the browser, mail in the mail program, phone
// numbers in the dialler. Nothing else goes there, and only on the user's action.
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "app/opener_gate.h"
#include "shell/app.h"
#include "shell/window.h"
#include "url/url.h"

namespace quillora {

// Whether the system opener may receive `target`: http, https, mailto and tel only. Other
// schemes (file, smb, ssh, application schemes, blob, data, about) could start any
// handler of the desktop or mean nothing outside the page.
bool opener_accepts(const url::Url& target);

// Remembers the schemes already refused, so that a page that keeps trying writes one
// line, not one per attempt.
class RefusalReport {
 public:
  // True the first time `scheme` is refused.
  bool first_refusal(std::string_view scheme);

 private:
  std::mutex mutex_;
  std::set<std::string, std::less<>> schemes_;
};

// Hands what leaves a window to the system opener: web pages, and mail and phone links cut
// to what opener_address keeps, when the user's own action asked for it and `gate` lets it
// through. An address of another scheme is refused and, the first time its scheme is
// refused, written to standard error; so is, once per window, a request without a gesture.
void open_externally(const shell::App& app, const shell::OpenRequest& request,
                     RefusalReport& report, OpenerGate& gate);

}  // namespace quillora
