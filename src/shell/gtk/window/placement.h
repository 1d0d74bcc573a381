// Window placement on Linux. On an X11 display (XWayland included) the overlay placement
// becomes EWMH hints: kept above, sticky (on every workspace), and left out of the
// taskbar and the pager; being shown beside full-screen windows has no EWMH hint, so the
// window manager decides it. On a Wayland compositor with the layer shell a window made
// as the overlay is a layer surface instead: its layer is above ordinary and full-screen
// windows, and it is on every workspace and out of the window cycle by its nature.
// Without either, GTK 3 offers no way to place a window. Main thread only.
#pragma once

#include <optional>

#include <gtk/gtk.h>

#include "shell/window.h"

namespace quillora::shell::gtk {

struct PlacementHints {
  bool keep_above = false;
  bool sticky = false;          // on every workspace
  bool skip_switchers = false;  // left out of the taskbar and the pager
  friend bool operator==(const PlacementHints&, const PlacementHints&) = default;
};

PlacementHints hints_for(Placement placement);

// Whether the EWMH hints for `placement` are to be sent, given the placement they were
// last sent for (none yet). The overlay's go out every time, which keeps them in force
// should the window manager drop them; ordinary ones only on a change. Placement is
// applied again at every focus change, and mutter raises a window whose keep-above is
// cleared even when it was never set: an ordinary overlay would come back over the
// window the user had just clicked.
// Workaround: mutter 43 raises on a keep-above cleared that was never set; no upstream
// report found. Remove when it does not (OrdinaryOverlayUnderMutter, app_activation_test.py).
bool hints_due(Placement placement, std::optional<Placement> last_sent);

// The overlay surface's distance from the two edges of its corner, in logical pixels.
inline constexpr int overlay_margin = 24;

// Where the display offers the layer shell, makes `window` a layer surface anchored to the
// bottom right corner that takes the keyboard when clicked; otherwise does nothing. Call
// before the window is realized. Returns whether it did.
bool make_overlay_surface(GtkWindow* window);

// Puts the placement into effect on `window`: EWMH hints, which take effect when it is
// shown and at once if it is, when due (`last_sent`, kept per window by the caller, is
// updated), or for a layer surface its layer (the overlay layer for the overlay
// placement, the bottom one, under ordinary windows, for the ordinary one).
void apply_placement(GtkWindow* window, Placement placement, std::optional<Placement>& last_sent);

}  // namespace quillora::shell::gtk
