#include "shell/gtk/input/menu_keys.h"

#include <gtk/gtk.h>

#include "shell/gtk/input/key_modifiers.h"
#include "shell/gtk/sni/tray_format.h"

namespace quillora::shell::gtk {

std::vector<MenuKey> menu_keys(const Menu& menu) {
  std::vector<MenuKey> keys;
  for (const auto& item : menu.items) {
    if (item.kind == MenuItem::Kind::separator || !item.enabled || !item.accelerator) continue;
    const auto shortcut = dbusmenu_shortcut(*item.accelerator);
    if (!shortcut) continue;
    // The same names GTK reads: "<Control><Shift>E".
    std::string accelerator;
    for (std::size_t index = 0; index + 1 < shortcut->size(); ++index)
      accelerator += "<" + (*shortcut)[index] + ">";
    accelerator += shortcut->back();
    MenuKey key{.id = item.id};
    gtk_accelerator_parse(accelerator.c_str(), &key.keyval, &key.modifiers);
    if (key.keyval == 0) continue;
    key.keyval = gdk_keyval_to_lower(key.keyval);
    keys.push_back(std::move(key));
  }
  return keys;
}

std::optional<std::string> menu_entry_for_key(const std::vector<MenuKey>& keys, guint keyval,
                                              GdkModifierType state) {
  const auto modifiers = shortcut_modifiers(state);
  const guint lower = gdk_keyval_to_lower(keyval);
  for (const auto& key : keys) {
    if (key.keyval == lower && key.modifiers == modifiers) return key.id;
  }
  return std::nullopt;
}

}  // namespace quillora::shell::gtk
