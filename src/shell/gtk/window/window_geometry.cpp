#include "shell/gtk/window/window_geometry.h"

#include <vector>

#include "shell/window/window_position.h"

// Xlib defines a Status macro; it comes last.
#include <gdk/gdkx.h>

namespace quillora::shell::gtk {

Size page_area_size(GtkWindow* window, GtkWidget* page_area, WebKitWebView* view, bool resizable) {
  // The strip, when shown, takes its height from the page, not from the window.
  GtkAllocation allocation;
  gtk_widget_get_allocation(page_area, &allocation);
  if (!gtk_widget_get_realized(GTK_WIDGET(view))) {
    // Never shown yet: the size it will get.
    int width = 0;
    int height = 0;
    gtk_window_get_default_size(window, &width, &height);
    gtk_widget_get_size_request(GTK_WIDGET(view), &allocation.width, &allocation.height);
    if (resizable && width > 0) allocation.width = width;
    if (resizable && height > 0) allocation.height = height;
  }
  return {static_cast<double>(allocation.width), static_cast<double>(allocation.height)};
}

Geometry window_geometry(GtkWindow* window, Size inner_size) {
  Geometry geometry;
  geometry.inner_size = inner_size;
  geometry.maximized = gtk_window_is_maximized(window) != FALSE;
  // Only X11 tells applications where their windows are.
  if (GDK_IS_X11_DISPLAY(gtk_widget_get_display(GTK_WIDGET(window)))) {
    int x = 0;
    int y = 0;
    gtk_window_get_position(window, &x, &y);
    geometry.position = Point{static_cast<double>(x), static_cast<double>(y)};
  }
  return geometry;
}

void restore_position(GtkWindow* window, const WindowOptions& options) {
  if (options.maximized) gtk_window_maximize(window);
  if (!options.position) return;
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  if (!GDK_IS_X11_DISPLAY(display)) return;
  std::vector<Rectangle> screens;
  for (int index = 0; index < gdk_display_get_n_monitors(display); ++index) {
    GdkRectangle area;
    gdk_monitor_get_workarea(gdk_display_get_monitor(display, index), &area);
    screens.push_back({area.x, area.y, area.width, area.height});
  }
  const int x = whole_pixels(options.position->x);
  const int y = whole_pixels(options.position->y);
  const Size size = options.inner_size.value_or(Size{});
  if (!title_bar_reachable({x, y, whole_pixels(size.width), whole_pixels(size.height)}, screens))
    return;
  gtk_window_move(window, x, y);
}

}  // namespace quillora::shell::gtk
