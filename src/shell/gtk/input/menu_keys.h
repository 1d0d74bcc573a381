// The keys of menu entries ("CmdOrCtrl+Q"), so a window that has the keyboard acts on
// them as the menu would.
#pragma once

#include <gdk/gdk.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/tray.h"

namespace quillora::shell::gtk {

struct MenuKey {
  guint keyval = 0;  // lower case
  GdkModifierType modifiers = GdkModifierType(0);
  std::string id;
};

// The enabled entries of `menu` that have a key, as the menu's accelerators were read when
// it was made; a key GDK has no name for is left out.
std::vector<MenuKey> menu_keys(const Menu& menu);

// The id of the entry a key press is for; of `state` only the shortcut modifiers count
// (key_modifiers.h).
std::optional<std::string> menu_entry_for_key(const std::vector<MenuKey>& keys, guint keyval,
                                              GdkModifierType state);

// The keys of every tray's menu, by tray, each kept to the menu the tray shows.
class MenuKeyTable {
 public:
  void set(std::string_view tray, const Menu& menu);
  // The id of the entry of any tray's menu a key press is for.
  std::optional<std::string> entry_for(guint keyval, GdkModifierType state) const;

 private:
  std::map<std::string, std::vector<MenuKey>, std::less<>> keys_;
};

}  // namespace quillora::shell::gtk
