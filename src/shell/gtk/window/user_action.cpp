#include "shell/gtk/window/user_action.h"

#include <gdk/gdkx.h>

namespace quillora::shell::gtk {

std::uint32_t user_action_time(GtkWindow* window, std::uint32_t action_time) {
  if (action_time != 0) return action_time;
  if (!GDK_IS_X11_DISPLAY(gtk_widget_get_display(GTK_WIDGET(window)))) return GDK_CURRENT_TIME;
  // Workaround: mutter 43 and xfwm4 4.18 refuse a request without a time, and a GNotification
  // click (GLib 2.74) carries none; no upstream report found. Remove when the activation
  // brings a time or token of its own.
  // The server's time needs a window of ours to ask with: a round trip on its property.
  gtk_widget_realize(GTK_WIDGET(window));
  return gdk_x11_get_server_time(gtk_widget_get_window(GTK_WIDGET(window)));
}

void bring_forward_for_user(GtkWindow* window, std::uint32_t action_time) {
  const std::uint32_t time = user_action_time(window, action_time);
  gtk_window_deiconify(window);
  // A hidden window is mapped with this time, a shown one is asked to be activated with it.
  gtk_window_present_with_time(window, time);
}

}  // namespace quillora::shell::gtk
