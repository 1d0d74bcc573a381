// The context menu of a web app's page: without developer tools, with Print… on the page
// itself, and with link items that carry the user's choice (in the window as a click
// would, or in the browser). Main thread only.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "shell/gtk/glib/owned_action.h"

namespace quillora::shell::gtk {

// Opens a link the user chose from the menu: in the window, as a click on it would, or
// with `new_window` in the browser.
using OpenChosenLink = std::function<void(const std::string& uri, bool new_window)>;

class PageMenu {
 public:
  // Printing goes over `window`.
  PageMenu(GtkWindow* window, WebKitWebView* view, OpenChosenLink open_link);
  ~PageMenu();
  PageMenu(const PageMenu&) = delete;
  PageMenu& operator=(const PageMenu&) = delete;

 private:
  static gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                                  WebKitHitTestResult* hit, gpointer self);
  void replace_link_items(WebKitContextMenu* menu, WebKitHitTestResult* hit);

  GtkWindow* window_;
  WebKitWebView* view_;
  OpenChosenLink open_link_;
  std::string menu_link_;  // the link under the pointer when the menu was made
  // The menu's items keep these, so they may be activated after the window went.
  OwnedAction print_action_;
  OwnedAction open_link_action_;
};

}  // namespace quillora::shell::gtk
