// Every permission a page asks for, decided in one place, the view's one handler of its
// requests: notifications go to web_notifications.h, which grants them to the web app's
// own origin up front; everything else is refused (camera, microphone, location,
// notifications for any other origin, and the rest). Each kind of refusal is written to
// standard error once, so a user can tell why a page's feature does nothing. Main thread
// only.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "base/report.h"
#include "shell/gtk/permissions/web_notifications.h"

namespace quillora::shell::gtk {

// What a permission request asks for, in words for the log ("camera", "location"...).
std::string permission_kind(WebKitPermissionRequest* request);

class PermissionRequests {
 public:
  // `notifications` outlives this, and the views attached.
  PermissionRequests(const WebNotifications& notifications, std::string program_name);
  // The view's permission requests, a window's or a pop-up's, are decided here.
  void attach(WebKitWebView* view);

 private:
  static gboolean on_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer self);
  void refuse(WebKitWebView* view, WebKitPermissionRequest* request);

  const WebNotifications& notifications_;
  ReportOnce report_;
};

}  // namespace quillora::shell::gtk
