#include "shell/gtk/permissions/permission_refusals.h"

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

PermissionRefusals::PermissionRefusals(std::string program_name)
    : report_(std::move(program_name)) {}

void PermissionRefusals::attach(WebKitWebView* view) {
  connect_signal(view, "permission-request", on_request, this);
}

gboolean PermissionRefusals::on_request(WebKitWebView* view, WebKitPermissionRequest* request,
                                        gpointer self) {
  auto& refusals = *static_cast<PermissionRefusals*>(self);
  webkit_permission_request_deny(request);
  const std::string kind = permission_kind(request);
  const char* page = webkit_web_view_get_uri(view);
  refusals.report_(kind, "refused a page's request for " + kind + " (" + (page ? page : "no page") +
                             "); further ones are refused too, unreported");
  return TRUE;
}

}  // namespace quillora::shell::gtk
