// What pages ask for beyond what the app grants up front (notifications for the web
// app's own origin, see web_notifications.h) is refused: camera, microphone, location,
// notifications for any other origin, and the rest. Each kind of refusal is written to
// standard error once, so a user can tell why a page's feature does nothing. Main
// thread only.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "base/report.h"

namespace quillora::shell::gtk {

// What a permission request asks for, in words for the log ("camera", "location"...).
std::string permission_kind(WebKitPermissionRequest* request);

class PermissionRefusals {
 public:
  explicit PermissionRefusals(std::string program_name);
  void attach(WebKitWebView* view);

 private:
  static gboolean on_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer self);

  ReportOnce report_;
};

}  // namespace quillora::shell::gtk
