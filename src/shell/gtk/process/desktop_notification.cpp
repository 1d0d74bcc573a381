#include "shell/gtk/process/desktop_notification.h"

#include <string>

#include "shell/gtk/glib/glib_handles.h"

namespace quillora::shell::gtk {

void send_notification(GApplication* application, const Notification& notification) {
  GObjectPtr<GNotification> shown = adopt(g_notification_new(notification.title.c_str()));
  g_notification_set_body(shown.get(), notification.body.c_str());
  for (const NoticeButton& button : notification.buttons) {
    const std::string action = "app." + button.action;
    g_notification_add_button(shown.get(), button.label.c_str(), action.c_str());
  }
  g_application_send_notification(application, notification.id.c_str(), shown.get());
}

}  // namespace quillora::shell::gtk
