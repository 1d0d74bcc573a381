// Which windowing system the app's windows live on. X11 (XWayland included) is where the
// overlay's EWMH hints work; a Wayland compositor with the layer shell can float the
// overlay natively, so there the app runs as a Wayland client instead.
#pragma once

#include <optional>
#include <string>

namespace quillora::shell::gtk {

// What the display in use can do for the overlay placement.
enum class DisplayKind {
  x11,                  // an X server of its own: EWMH hints
  x11_on_wayland,       // XWayland: EWMH hints, honoured as far as the compositor does
  wayland_layer_shell,  // a Wayland compositor with the layer shell
  wayland,              // a Wayland compositor without it: ordinary windows only
};

// Whether the compositor named by $WAYLAND_DISPLAY offers the layer shell; false when the
// variable is unset or nothing answers there. One round trip on a connection of its own.
bool wayland_offers_layer_shell();

// The GDK backends to try, in order, for gdk_set_allowed_backends. $GDK_BACKEND still
// picks among them.
const char* gdk_backend_order(bool layer_shell);

// Before GTK opens the display: X11 first, where the overlay's EWMH hints work (XWayland
// included), unless the Wayland compositor floats it natively with its layer shell.
void allow_fitting_gdk_backends();

// The kind of the default display, once GTK has opened it.
DisplayKind current_display_kind();

// What the display cannot honour of the overlay placement, in one line for the log, or
// nothing when it honours all of it.
std::optional<std::string> overlay_placement_limits(DisplayKind display);

}  // namespace quillora::shell::gtk
