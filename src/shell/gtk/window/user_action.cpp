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

void bring_forward(GtkWindow* window, std::optional<std::uint32_t> action_time) {
  // GDK_CURRENT_TIME: GTK asks with the startup notification's time or token.
  const std::uint32_t time =
      action_time ? user_action_time(window, *action_time) : GDK_CURRENT_TIME;
  gtk_window_deiconify(window);
  // Workaround (GTK 3.24.38; under mutter 43 and xfwm4 4.18, which prevent focus stealing;
  // no upstream report found): the window is shown first, and asked to be activated once
  // mapped. gtk_window_present_with_time on a hidden window only shows it, and gives the
  // time to the window manager (as _NET_WM_USER_TIME) only if it realizes the window then;
  // a window shown before and hidden since is mapped with its old input time, and both
  // window managers leave the keyboard where it is. Asked while shown, GTK sends the time
  // with _NET_ACTIVE_WINDOW, which they grant (app_activation checks it under both).
  gtk_widget_show(GTK_WIDGET(window));
  gtk_window_present_with_time(window, time);
}

}  // namespace quillora::shell::gtk
