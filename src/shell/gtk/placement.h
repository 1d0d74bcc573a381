// Window placement on Linux. On an X11 display (XWayland included) the overlay placement
// becomes EWMH hints: kept above, sticky (on every workspace), and left out of the
// taskbar and the pager. Being shown beside full-screen windows has no EWMH hint: the
// window manager decides it. Without X11 (a pure Wayland session) GTK 3 offers no way to
// place a window at all. Main thread only.
#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <string>

#include "shell/window.h"

namespace quillora::shell::gtk {

struct PlacementHints {
  bool keep_above = false;
  bool sticky = false;          // on every workspace
  bool skip_switchers = false;  // left out of the taskbar and the pager
  friend bool operator==(const PlacementHints&, const PlacementHints&) = default;
};

PlacementHints hints_for(Placement placement);

// Whether windows live on an X11 display, where EWMH hints apply.
bool is_x11_display();

// Sets the hints on `window`; they take effect when it is shown, and at once if it is.
void apply_placement(GtkWindow* window, Placement placement);

// What this display cannot honour of the overlay placement, in one line for the log, or
// nothing when it honours all of it.
std::optional<std::string> overlay_placement_limits(bool x11);

}  // namespace quillora::shell::gtk
