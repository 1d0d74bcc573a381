// Hands addresses that leave the app's windows to the desktop, which opens them with the
// user's default application: web pages in the browser, mail in the mail program, phone
// numbers in the dialler. Nothing else goes there, and only on the user's action.
#pragma once

#include <string>
#include <string_view>

#include "app/opener_gate.h"
#include "base/report.h"
#include "shell/app.h"
#include "shell/window.h"
#include "url/url.h"

namespace quillora {

// Whether the system opener may receive `target`: http, https, mailto and tel only. Other
// schemes (file, smb, ssh, application schemes, blob, data, about) could start any
// handler of the desktop or mean nothing outside the page.
bool opener_accepts(const url::Url& target);

// Hands what leaves a window to the system opener: web pages, and mail and phone links cut
// to what opener_address keeps, when the user's own action asked for it and `gate` lets it
// through. An address of another scheme is refused and, the first time its scheme is
// refused, reported; so is, once per window, a request without a gesture. A page that
// keeps trying writes one line, not one per attempt.
void open_externally(const shell::App& app, const shell::OpenRequest& request, ReportOnce& report,
                     OpenerGate& gate);

}  // namespace quillora
