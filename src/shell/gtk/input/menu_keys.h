// The keys of menu entries ("CmdOrCtrl+Q"), so a window that has the keyboard acts on
// them as the menu would.
#pragma once

#include <gdk/gdk.h>

#include <optional>
#include <string>
#include <vector>

#include "shell/tray.h"

namespace quillora::shell::gtk {

struct MenuKey {
  guint keyval = 0;  // lower case
  GdkModifierType modifiers = GdkModifierType(0);
  std::string id;
};

// The enabled entries of `menu` that have a key; keys that cannot be read are left out
// (the menu was checked when it was made).
std::vector<MenuKey> menu_keys(const Menu& menu);

// The id of the entry a key press is for; of `state` only the shortcut modifiers count
// (key_modifiers.h).
std::optional<std::string> menu_entry_for_key(const std::vector<MenuKey>& keys, guint keyval,
                                              GdkModifierType state);

}  // namespace quillora::shell::gtk
