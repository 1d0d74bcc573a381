// The program's notifications, shown by the desktop's notification service. Main thread.
#pragma once

#include <gio/gio.h>

#include "shell/app.h"

namespace quillora::shell::gtk {

// GIO picks the desktop's notification service and shows the app's name and icon from the
// launcher entry named by the application id. A button activates the application's action
// of its name.
void send_notification(GApplication* application, const Notification& notification);

}  // namespace quillora::shell::gtk
