// Bringing a window forward: shown, unminimised, and asked to be activated. Window managers
// that prevent focus stealing (GNOME's, Xfce's) weigh the time of such a request against
// the user's last input elsewhere: a request with no time, or an old one, gets a "ready"
// notice instead of the window. Main thread only.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <optional>

namespace quillora::shell::gtk {

// The time to ask with: `action_time`, the time the user's action carried (the event of a
// tray menu click), or, when it carried none (0), the X server's time now, since the
// action (a click on a notification, or in a panel that sends no time) has only just
// happened. Outside X11 there is no such time: GDK's current time, and the compositor
// goes by the activation token GTK was given, if any.
std::uint32_t user_action_time(GtkWindow* window, std::uint32_t action_time);

// Brings `window` forward, with the time of the user's action being delivered
// (`action_time`, see user_action_time) or, with none, the time (X11) or token (Wayland)
// of the launcher's startup notification, which GTK reads itself and a second start passes
// on with its activation.
void bring_forward(GtkWindow* window, std::optional<std::uint32_t> action_time);

}  // namespace quillora::shell::gtk
