// Bringing a window forward for something the user has just done. Window managers that
// prevent focus stealing (GNOME's, Xfce's) weigh the time of such a request against the
// user's last input elsewhere: a request with no time, or an old one, gets a "ready"
// notice instead of the window. Main thread only.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>

namespace quillora::shell::gtk {

// The time to ask with: `action_time`, the time the user's action carried (the event of a
// tray menu click), or, when it carried none (0), the X server's time now, since the
// action (a click on a notification, or in a panel that sends no time) has only just
// happened. Outside X11 there is no such time: GDK's current time, and the compositor
// goes by the activation token GTK was given, if any.
std::uint32_t user_action_time(GtkWindow* window, std::uint32_t action_time);

// Shows the window, unminimised, and asks for it to be brought forward with the time of
// the user's action.
void bring_forward_for_user(GtkWindow* window, std::uint32_t action_time);

}  // namespace quillora::shell::gtk
