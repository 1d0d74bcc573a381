// What a window does with the keys and buttons people bring from a browser and a desktop:
// Ctrl+W closes it as its close button does and the menu's keys (Ctrl+Q) act as the menu
// does, before the page sees them; for the web app's windows also reload, back and
// forward (keys and the mouse's buttons), find in page and print, each after the page has
// let the key go. Their page's context menu is page_menu.h's. Main thread only.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>

#include "shell/gtk/input/browser_keys.h"
#include "shell/gtk/input/find_bar.h"

namespace quillora::shell::gtk {

struct KeyActionServices {
  // Raises a close request, as the title bar's close button does.
  std::function<void()> close;
  // Acts on the menu entry with this key, if there is one; whether there was.
  std::function<bool(guint keyval, GdkModifierType state)> menu_key;
};

class KeyActions {
 public:
  // `page_area` holds the view (and, with `browser`, gets the find bar under it); the
  // keys the page lets go reach it there.
  KeyActions(GtkWindow* window, WebKitWebView* view, GtkWidget* page_area, bool browser,
             KeyActionServices services);
  ~KeyActions();
  KeyActions(const KeyActions&) = delete;
  KeyActions& operator=(const KeyActions&) = delete;

  // Carries one action out; whether the window has it.
  bool act(BrowserKey key);

 private:
  static gboolean on_window_key(GtkWidget*, GdkEventKey* event, gpointer self);
  static gboolean on_page_key(GtkWidget*, GdkEventKey* event, gpointer self);
  static gboolean on_button(GtkWidget*, GdkEventButton* event, gpointer self);

  GtkWindow* window_;
  WebKitWebView* view_;
  GtkWidget* page_area_;
  bool browser_;
  KeyActionServices services_;
  std::unique_ptr<FindBar> find_bar_;  // browser windows only
};

}  // namespace quillora::shell::gtk
