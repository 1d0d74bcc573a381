#include "shell/gtk/input/page_menu.h"

#include <utility>

#include "shell/gtk/input/printing.h"

namespace quillora::shell::gtk {
namespace {

bool has_action(WebKitContextMenuItem* item, WebKitContextMenuAction action) {
  return webkit_context_menu_item_get_stock_action(item) == action;
}

}  // namespace

PageMenu::PageMenu(GtkWindow* window, WebKitWebView* view, OpenChosenLink open_link)
    : window_(window),
      view_(view),
      open_link_(std::move(open_link)),
      print_action_("print", nullptr, [this](GVariant*) { print_page(window_, view_); }),
      // Its parameter says whether the link goes to the browser rather than where a click
      // goes.
      open_link_action_("open-link", G_VARIANT_TYPE_BOOLEAN, [this](GVariant* in_browser) {
        if (open_link_) open_link_(menu_link_, g_variant_get_boolean(in_browser) != FALSE);
      }) {
  connect_signal(view_, "context-menu", on_context_menu, this);
}

PageMenu::~PageMenu() {
  g_signal_handlers_disconnect_by_data(view_, this);
}

gboolean PageMenu::on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                                   WebKitHitTestResult* hit, gpointer self) {
  auto& page_menu = *static_cast<PageMenu*>(self);
  // No developer tools, whatever the settings say.
  for (GList* entry = webkit_context_menu_get_items(menu); entry != nullptr;) {
    auto* item = static_cast<WebKitContextMenuItem*>(entry->data);
    entry = entry->next;
    if (has_action(item, WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT))
      webkit_context_menu_remove(menu, item);
  }
  if (webkit_hit_test_result_context_is_link(hit)) page_menu.replace_link_items(menu, hit);
  const bool on_page = !webkit_hit_test_result_context_is_link(hit) &&
                       !webkit_hit_test_result_context_is_image(hit) &&
                       !webkit_hit_test_result_context_is_media(hit) &&
                       !webkit_hit_test_result_context_is_editable(hit) &&
                       !webkit_hit_test_result_context_is_selection(hit);
  if (on_page) {
    webkit_context_menu_append(menu, webkit_context_menu_item_new_separator());
    webkit_context_menu_append(menu, webkit_context_menu_item_new_from_gaction(
                                         page_menu.print_action_.action(), "Print…", nullptr));
  }
  return FALSE;  // the engine shows the menu
}

void PageMenu::replace_link_items(WebKitContextMenu* menu, WebKitHitTestResult* hit) {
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
      ours = webkit_context_menu_item_new_from_gaction(open_link_action_.action(), "Open Link",
                                                       g_variant_new_boolean(FALSE));
    else if (has_action(item, WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW))
      ours = webkit_context_menu_item_new_from_gaction(
          open_link_action_.action(), "Open Link in Browser", g_variant_new_boolean(TRUE));
    if (ours == nullptr) continue;
    webkit_context_menu_remove(menu, item);
    webkit_context_menu_insert(menu, ours, position);
  }
}

}  // namespace quillora::shell::gtk
