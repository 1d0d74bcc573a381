#include "shell/gtk/permissions/permission_requests.h"

#include <utility>

#include "shell/gtk/glib/glib_handles.h"

namespace quillora::shell::gtk {

std::string permission_kind(WebKitPermissionRequest* request) {
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    const bool video = webkit_user_media_permission_is_for_video_device(media);
    const bool audio = webkit_user_media_permission_is_for_audio_device(media);
    if (video && audio) return "camera and microphone";
    if (video) return "camera";
    if (audio) return "microphone";
    return "screen sharing";
  }
  if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) return "location";
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return "notifications";
  if (WEBKIT_IS_POINTER_LOCK_PERMISSION_REQUEST(request)) return "pointer lock";
  if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request)) return "the list of media devices";
  if (WEBKIT_IS_MEDIA_KEY_SYSTEM_PERMISSION_REQUEST(request)) return "protected media";
  if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) return "the clipboard";
  if (WEBKIT_IS_WEBSITE_DATA_ACCESS_PERMISSION_REQUEST(request)) return "cross-site data";
  return G_OBJECT_TYPE_NAME(request);
}

PermissionRequests::PermissionRequests(const WebNotifications& notifications,
                                       std::string program_name)
    : notifications_(notifications), report_(std::move(program_name)) {}

void PermissionRequests::attach(WebKitWebView* view) {
  connect_signal(view, "permission-request", on_request, this);
}

gboolean PermissionRequests::on_request(WebKitWebView* view, WebKitPermissionRequest* request,
                                        gpointer self) {
  auto& requests = *static_cast<PermissionRequests*>(self);
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request) &&
      requests.notifications_.grants_request_from(view)) {
    webkit_permission_request_allow(request);
    return TRUE;
  }
  requests.refuse(view, request);
  return TRUE;
}

void PermissionRequests::refuse(WebKitWebView* view, WebKitPermissionRequest* request) {
  webkit_permission_request_deny(request);
  const std::string kind = permission_kind(request);
  const char* page = webkit_web_view_get_uri(view);
  report_(kind, "refused a page's request for " + kind + " (" + (page ? page : "no page") +
                    "); further ones are refused too, unreported");
}

}  // namespace quillora::shell::gtk
