#include "shell/gtk/input/key_actions.h"

#include <utility>

#include "shell/gtk/input/key_modifiers.h"
#include "shell/gtk/input/printing.h"

namespace quillora::shell::gtk {

KeyActions::KeyActions(GtkWindow* window, WebKitWebView* view, GtkWidget* page_area, bool browser,
                       KeyActionServices services)
    : window_(window),
      view_(view),
      page_area_(page_area),
      browser_(browser),
      services_(std::move(services)) {
  // Before the window's own handling, so before the page: the keys no page keeps.
  connect_signal(window_, "key-press-event", on_window_key, this);
  // The page area sees a key only once the page has let it go (or the find bar's text
  // did not take it).
  connect_signal(page_area_, "key-press-event", on_page_key, this);
  if (!browser_) return;
  find_bar_ = std::make_unique<FindBar>(view_);
  gtk_box_pack_end(GTK_BOX(page_area_), find_bar_->widget(), FALSE, FALSE, 0);
  connect_signal(view_, "button-press-event", on_button, this);
}

KeyActions::~KeyActions() {
  g_signal_handlers_disconnect_by_data(window_, this);
  g_signal_handlers_disconnect_by_data(page_area_, this);
  g_signal_handlers_disconnect_by_data(view_, this);
}

bool KeyActions::act(BrowserKey key) {
  switch (key) {
    case BrowserKey::close_window:
      services_.close();
      return true;
    case BrowserKey::none:
    case BrowserKey::quit:  // the menu's, if it has the key
      return false;
    default:
      break;
  }
  if (!browser_) return false;
  switch (key) {
    case BrowserKey::reload:
      webkit_web_view_reload(view_);
      return true;
    case BrowserKey::hard_reload:
      webkit_web_view_reload_bypass_cache(view_);
      return true;
    case BrowserKey::back:
      if (webkit_web_view_can_go_back(view_)) webkit_web_view_go_back(view_);
      return true;
    case BrowserKey::forward:
      if (webkit_web_view_can_go_forward(view_)) webkit_web_view_go_forward(view_);
      return true;
    case BrowserKey::find:
      find_bar_->open();
      return true;
    case BrowserKey::find_next:
    case BrowserKey::find_previous:
      find_bar_->step(key == BrowserKey::find_next);
      return true;
    case BrowserKey::print:
      print_page(window_, view_);
      return true;
    default:
      return false;
  }
}

gboolean KeyActions::on_window_key(GtkWidget*, GdkEventKey* event, gpointer self) {
  auto& actions = *static_cast<KeyActions*>(self);
  const auto state = shortcut_modifiers(event->state);
  const BrowserKey key = browser_key(event->keyval, state);
  if (!taken_before_page(key)) return FALSE;
  if (key == BrowserKey::quit) return actions.services_.menu_key(event->keyval, state);
  return actions.act(key);
}

gboolean KeyActions::on_page_key(GtkWidget*, GdkEventKey* event, gpointer self) {
  auto& actions = *static_cast<KeyActions*>(self);
  const auto state = shortcut_modifiers(event->state);
  if (actions.services_.menu_key(event->keyval, state)) return TRUE;
  return actions.act(browser_key(event->keyval, state));
}

gboolean KeyActions::on_button(GtkWidget*, GdkEventButton* event, gpointer self) {
  if (event->type != GDK_BUTTON_PRESS) return FALSE;
  return static_cast<KeyActions*>(self)->act(browser_button(event->button));
}

}  // namespace quillora::shell::gtk
