#include "shell/gtk/input/menu_keys.h"

#include <gtk/gtk.h>

#include "shell/gtk/input/key_modifiers.h"

namespace quillora::shell::gtk {
namespace {

GdkModifierType modifier_mask(Modifier modifier) {
  switch (modifier) {
    case Modifier::control:
      return GDK_CONTROL_MASK;
    case Modifier::alt:
      return GDK_MOD1_MASK;
    case Modifier::shift:
      return GDK_SHIFT_MASK;
    case Modifier::super:
      return GDK_SUPER_MASK;
  }
  return GdkModifierType(0);
}

}  // namespace

std::vector<MenuKey> menu_keys(const Menu& menu) {
  std::vector<MenuKey> keys;
  for (const auto& item : menu.items) {
    if (item.kind == MenuItem::Kind::separator || !item.enabled) continue;
    const auto accelerator = menu.accelerators.find(item.id);
    if (accelerator == menu.accelerators.end()) continue;
    const guint keyval = gdk_keyval_from_name(accelerator->second.key.c_str());
    if (keyval == 0 || keyval == GDK_KEY_VoidSymbol) continue;
    MenuKey key{.keyval = gdk_keyval_to_lower(keyval), .id = item.id};
    for (const Modifier modifier : accelerator->second.modifiers)
      key.modifiers = GdkModifierType(key.modifiers | modifier_mask(modifier));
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

void MenuKeyTable::set(std::string_view tray, const Menu& menu) {
  keys_.insert_or_assign(std::string(tray), menu_keys(menu));
}

std::optional<std::string> MenuKeyTable::entry_for(guint keyval, GdkModifierType state) const {
  for (const auto& [tray, keys] : keys_) {
    if (auto id = menu_entry_for_key(keys, keyval, state)) return id;
  }
  return std::nullopt;
}

}  // namespace quillora::shell::gtk
