#include "shell/gtk/window/placement.h"

#include <gtk-layer-shell/gtk-layer-shell.h>

#include <gdk/gdkwayland.h>

namespace quillora::shell::gtk {
namespace {

// The protocol version that has on-demand keyboard focus.
constexpr guint on_demand_keyboard_version = 4;

bool is_layer_surface(GtkWindow* window) {
  return GDK_IS_WAYLAND_DISPLAY(gtk_widget_get_display(GTK_WIDGET(window))) &&
         gtk_layer_is_layer_window(window);
}

// A shown surface takes a new layer only with its next commit, and GTK commits when it
// draws, which a surface under a full-screen window is never asked to do; KWin 5.27 takes
// the layer without restacking the surface at all. A surface mapped again is stacked in
// its layer afresh by every compositor. Only the surface goes and comes back: the window
// stays shown to GTK and to the rest of the app.
// Workaround: gtk-layer-shell 0.8.0 on GTK 3.24.38 (no commit for an unseen surface,
// https://github.com/wmww/gtk-layer-shell/issues/185, fixed after 0.8.0) and KWin 5.27 (no
// restack; no upstream report found). Remove when both restack on a layer change alone.
void remap(GtkWindow* window) {
  GtkWidget* widget = GTK_WIDGET(window);
  if (!gtk_widget_get_mapped(widget)) return;
  gtk_widget_unmap(widget);
  gtk_widget_map(widget);
}

}  // namespace

bool hints_due(Placement placement, std::optional<Placement> last_sent) {
  return placement == Placement::overlay || last_sent != placement;
}

PlacementHints hints_for(Placement placement) {
  const bool overlay = placement == Placement::overlay;
  return {.keep_above = overlay, .sticky = overlay, .skip_switchers = overlay};
}

bool make_overlay_surface(GtkWindow* window) {
  if (!GDK_IS_WAYLAND_DISPLAY(gtk_widget_get_display(GTK_WIDGET(window))) ||
      !gtk_layer_is_supported()) {
    return false;
  }
  gtk_layer_init_for_window(window);
  // Compositors' window rules match on the namespace.
  gtk_layer_set_namespace(window, "quillora-focus");
  // Bottom right: clear of where reading starts (top left) and of the top right corner,
  // where most Wayland notification daemons put their bubbles. Panels with an exclusive
  // zone push it inwards, as the zone of its own is left at zero.
  gtk_layer_set_anchor(window, GTK_LAYER_SHELL_EDGE_BOTTOM, TRUE);
  gtk_layer_set_anchor(window, GTK_LAYER_SHELL_EDGE_RIGHT, TRUE);
  gtk_layer_set_margin(window, GTK_LAYER_SHELL_EDGE_BOTTOM, overlay_margin);
  gtk_layer_set_margin(window, GTK_LAYER_SHELL_EDGE_RIGHT, overlay_margin);
  // The page can take typing once clicked, and the overlay never takes the keyboard from
  // the window the user is working in. Older compositors only know "never" and "always".
  if (gtk_layer_get_protocol_version() >= on_demand_keyboard_version)
    gtk_layer_set_keyboard_mode(window, GTK_LAYER_SHELL_KEYBOARD_MODE_ON_DEMAND);
  return true;
}

void apply_placement(GtkWindow* window, Placement placement, std::optional<Placement>& last_sent) {
  if (is_layer_surface(window)) {
    // The overlay layer, not the top one: wlroots compositors draw full-screen windows
    // over the top layer.
    const GtkLayerShellLayer layer = placement == Placement::overlay ? GTK_LAYER_SHELL_LAYER_OVERLAY
                                                                     : GTK_LAYER_SHELL_LAYER_BOTTOM;
    if (gtk_layer_get_layer(window) == layer) return;
    gtk_layer_set_layer(window, layer);
    remap(window);
    return;
  }
  if (!hints_due(placement, last_sent)) return;
  last_sent = placement;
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

}  // namespace quillora::shell::gtk
