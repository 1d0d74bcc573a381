#include "shell/gtk/placement.h"

// Xlib defines a Status macro; this file is the only one that includes it.
#include <gdk/gdkx.h>

namespace quillora::shell::gtk {

PlacementHints hints_for(Placement placement) {
  const bool overlay = placement == Placement::overlay;
  return {.keep_above = overlay, .sticky = overlay, .skip_switchers = overlay};
}

bool is_x11_display() {
  return GDK_IS_X11_DISPLAY(gdk_display_get_default());
}

void apply_placement(GtkWindow* window, Placement placement) {
  const PlacementHints hints = hints_for(placement);
  gtk_window_set_keep_below(window, FALSE);
  gtk_window_set_keep_above(window, hints.keep_above);
  if (hints.sticky)
    gtk_window_stick(window);
  else
    gtk_window_unstick(window);
  gtk_window_set_skip_taskbar_hint(window, hints.skip_switchers);
  gtk_window_set_skip_pager_hint(window, hints.skip_switchers);
}

std::optional<std::string> overlay_placement_limits(bool x11) {
  if (!x11) {
    return "this Wayland session offers no way to keep the overlay above other windows or on "
           "every workspace: it behaves like an ordinary window";
  }
  return "whether the overlay is shown beside full-screen windows is the window manager's "
         "choice: X11 has no hint for it";
}

}  // namespace quillora::shell::gtk
