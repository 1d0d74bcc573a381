// Where a window is and how big its page is, as GTK tells it, and putting a window back
// where the user left it. Main thread only.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/window.h"

namespace quillora::shell::gtk {

// Logical sizes and positions come as doubles; GTK takes whole pixels.
inline int whole_pixels(double value) {
  return static_cast<int>(value + 0.5);
}

// The size of the page area (the page, and the strip above it while shown), in logical
// pixels; before the window is first shown, the size it will get.
Size page_area_size(GtkWindow* window, GtkWidget* page_area, WebKitWebView* view, bool resizable);

// The window's geometry around a page area of `inner_size`; the position only where the
// display tells it (X11).
Geometry window_geometry(GtkWindow* window, Size inner_size);

// Maximised, and at the remembered position if that is still on a screen.
void restore_position(GtkWindow* window, const WindowOptions& options);

}  // namespace quillora::shell::gtk
