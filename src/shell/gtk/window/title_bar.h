// The header bar of a window whose title is hidden or whose title bar is transparent:
// GTK cannot draw a page under the window manager's title bar, so a flat one of our own
// with no title text takes the page's background colour after each load. Main thread only.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string_view>

#include "shell/gtk/glib/glib_handles.h"
#include "shell/window.h"

namespace quillora::shell::gtk {

class TitleBar {
 public:
  // Null when `options` ask for the window manager's own title bar. `in_content`: the bar
  // sits in the window's content (a layer surface has no decorations), square-cornered.
  static std::unique_ptr<TitleBar> create(const WindowOptions& options, bool in_content);
  ~TitleBar();
  TitleBar(const TitleBar&) = delete;
  TitleBar& operator=(const TitleBar&) = delete;

  // The bar, shown; the window or its content holds it once placed.
  GtkWidget* widget() const { return bar_; }
  // Follows `view`'s page background, when the bar is transparent.
  void follow(WebKitWebView* view);

 private:
  TitleBar() = default;
  void set_colour(std::string_view colour);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static void on_page_background(GObject* view, GAsyncResult* result, gpointer self);

  GtkWidget* bar_ = nullptr;
  GObjectPtr<GtkCssProvider> style_;                               // transparent bars only
  GObjectPtr<GCancellable> pending_ = adopt(g_cancellable_new());  // page reads still running
  WebKitWebView* followed_ = nullptr;
};

}  // namespace quillora::shell::gtk
