#include "shell/gtk/input/key_actions.h"

#include <utility>

#include "shell/gtk/input/key_modifiers.h"

namespace quillora::shell::gtk {
namespace {

bool has_action(WebKitContextMenuItem* item, WebKitContextMenuAction action) {
  return webkit_context_menu_item_get_stock_action(item) == action;
}

}  // namespace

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
  connect_signal(view_, "context-menu", on_context_menu, this);
  print_action_ = adopt(g_simple_action_new("print", nullptr));
  connect_signal(print_action_.get(), "activate", on_print_action, this);
  // Its parameter says whether the link goes to the browser rather than where a click goes.
  open_link_action_ = adopt(g_simple_action_new("open-link", G_VARIANT_TYPE_BOOLEAN));
  connect_signal(open_link_action_.get(), "activate", on_open_link, this);
}

KeyActions::~KeyActions() {
  g_signal_handlers_disconnect_by_data(window_, this);
  g_signal_handlers_disconnect_by_data(page_area_, this);
  g_signal_handlers_disconnect_by_data(view_, this);
  if (print_action_) g_signal_handlers_disconnect_by_data(print_action_.get(), this);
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
      print();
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

gboolean KeyActions::on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                                     WebKitHitTestResult* hit, gpointer self) {
  auto& actions = *static_cast<KeyActions*>(self);
  // No developer tools, whatever the settings say.
  for (GList* entry = webkit_context_menu_get_items(menu); entry != nullptr;) {
    auto* item = static_cast<WebKitContextMenuItem*>(entry->data);
    entry = entry->next;
    if (has_action(item, WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT))
      webkit_context_menu_remove(menu, item);
  }
  if (webkit_hit_test_result_context_is_link(hit)) actions.replace_link_items(menu, hit);
  const bool on_page = !webkit_hit_test_result_context_is_link(hit) &&
                       !webkit_hit_test_result_context_is_image(hit) &&
                       !webkit_hit_test_result_context_is_media(hit) &&
                       !webkit_hit_test_result_context_is_editable(hit) &&
                       !webkit_hit_test_result_context_is_selection(hit);
  if (on_page) {
    webkit_context_menu_append(menu, webkit_context_menu_item_new_separator());
    webkit_context_menu_append(menu, webkit_context_menu_item_new_from_gaction(
                                         G_ACTION(actions.print_action_.get()), "Print…", nullptr));
  }
  return FALSE;  // the engine shows the menu
}

void KeyActions::replace_link_items(WebKitContextMenu* menu, WebKitHitTestResult* hit) {
  const char* link = webkit_hit_test_result_get_link_uri(hit);
  menu_link_ = link != nullptr ? link : "";
  // The engine's own items ask for the link without the user's gesture, so one to another
  // site would be refused; ours carry the choice. A new window of the web app's is the
  // browser's.
  // Workaround: WebKitGTK 2.50 sends its Open Link items' navigations with no gesture; no
  // upstream report found. Remove when they come with the user's gesture.
  gint position = 0;
  for (GList* entry = webkit_context_menu_get_items(menu); entry != nullptr; ++position) {
    auto* item = static_cast<WebKitContextMenuItem*>(entry->data);
    entry = entry->next;
    WebKitContextMenuItem* ours = nullptr;
    if (has_action(item, WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK))
      ours = webkit_context_menu_item_new_from_gaction(G_ACTION(open_link_action_.get()),
                                                       "Open Link", g_variant_new_boolean(FALSE));
    else if (has_action(item, WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW))
      ours = webkit_context_menu_item_new_from_gaction(
          G_ACTION(open_link_action_.get()), "Open Link in Browser", g_variant_new_boolean(TRUE));
    if (ours == nullptr) continue;
    webkit_context_menu_remove(menu, item);
    webkit_context_menu_insert(menu, ours, position);
  }
}

void KeyActions::on_open_link(GSimpleAction*, GVariant* in_browser, gpointer self) {
  auto& actions = *static_cast<KeyActions*>(self);
  if (actions.services_.open_link)
    actions.services_.open_link(actions.menu_link_, g_variant_get_boolean(in_browser) != FALSE);
}

void KeyActions::on_print_action(GSimpleAction*, GVariant*, gpointer self) {
  static_cast<KeyActions*>(self)->print();
}

void KeyActions::print() {
  // The dialog runs until the user prints or cancels; printing goes on after it, so the
  // operation lives until it has finished.
  GObjectPtr<WebKitPrintOperation> operation = adopt(webkit_print_operation_new(view_));
  if (webkit_print_operation_run_dialog(operation.get(), window_) ==
      WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL)
    return;
  connect_signal(operation.release(), "finished", on_print_finished, nullptr);
}

void KeyActions::on_print_finished(WebKitPrintOperation* operation, gpointer) {
  const GObjectPtr<WebKitPrintOperation> finished = adopt(operation);
}

}  // namespace quillora::shell::gtk
