// A browser's zoom keys and Ctrl with the wheel on one window's page: Ctrl+plus and
// Ctrl+minus step through zoom_steps.h's levels, Ctrl+0 goes back to 100 %. Main thread only.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>

namespace quillora::shell::gtk {

class ZoomInput {
 public:
  // `changed` hears every level the page is set to, after it is set.
  ZoomInput(GtkWindow* window, WebKitWebView* view, std::function<void(double level)> changed);
  ~ZoomInput();
  ZoomInput(const ZoomInput&) = delete;
  ZoomInput& operator=(const ZoomInput&) = delete;

 private:
  static gboolean on_key(GtkWidget*, GdkEventKey* event, gpointer self);
  static gboolean on_wheel(GtkWidget*, GdkEventScroll* event, gpointer self);
  // One browser step in or out from the page's zoom, reported as zoom_to does.
  void step(bool in);
  // Sets the page's zoom and reports the change.
  void zoom_to(double level);

  GtkWindow* window_;
  WebKitWebView* view_;
  std::function<void(double level)> changed_;
};

}  // namespace quillora::shell::gtk
