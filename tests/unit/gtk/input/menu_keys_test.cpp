// Menu entries' keys read as GTK reads keys, and key presses matched to their entry.
#include "shell/gtk/input/menu_keys.h"

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include "shell/input/menu_accelerators.h"

namespace quillora::shell::gtk {
namespace {

MenuItem entry(std::string id, std::optional<std::string> accelerator, bool enabled = true) {
  return MenuItem{.kind = MenuItem::Kind::plain,
                  .id = std::move(id),
                  .text = "Entry",
                  .enabled = enabled,
                  .checked = false,
                  .accelerator = std::move(accelerator)};
}

MenuItem separator() {
  MenuItem item;
  item.kind = MenuItem::Kind::separator;
  return item;
}

// As the backend makes a menu: its accelerators read.
Menu made(std::vector<MenuItem> items) {
  auto accelerators = read_accelerators(items);
  EXPECT_TRUE(accelerators.has_value());
  return Menu{std::move(items), accelerators.value_or(MenuAccelerators{})};
}

TEST(MenuKeys, KeyPressesFindTheirEntry) {
  const Menu menu =
      made({entry("edit", "CmdOrCtrl+E"), entry("quit", "CmdOrCtrl+Q"), entry("open", std::nullopt),
            entry("off", "Ctrl+Shift+O", false), entry("help", "Alt+F1"),
            entry("find", "Super+Shift+F"), entry("zoom", "CmdOrCtrl+Plus"), separator()});
  const auto keys = menu_keys(menu);
  const struct {
    guint keyval;
    GdkModifierType state;
    std::optional<std::string> expected;
  } cases[] = {
      {GDK_KEY_q, GDK_CONTROL_MASK, "quit"},
      {GDK_KEY_Q, GdkModifierType(GDK_CONTROL_MASK | GDK_LOCK_MASK), "quit"},  // Caps Lock
      {GDK_KEY_e, GdkModifierType(GDK_CONTROL_MASK | GDK_MOD2_MASK), "edit"},  // Num Lock
      {GDK_KEY_F1, GDK_MOD1_MASK, "help"},
      {GDK_KEY_F, GdkModifierType(GDK_SUPER_MASK | GDK_SHIFT_MASK), "find"},
      {GDK_KEY_plus, GDK_CONTROL_MASK, "zoom"},
      {GDK_KEY_q, GdkModifierType(0), std::nullopt},
      {GDK_KEY_Q, GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK), std::nullopt},
      {GDK_KEY_o, GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK), std::nullopt},  // disabled
      {GDK_KEY_x, GDK_CONTROL_MASK, std::nullopt},
  };
  for (const auto& [keyval, state, expected] : cases)
    EXPECT_EQ(menu_entry_for_key(keys, keyval, state), expected) << gdk_keyval_name(keyval);
}

TEST(MenuKeyTable, FindsTheEntryInAnyTraysMenuAndFollowsItsNewMenu) {
  MenuKeyTable table;
  table.set("focus", made({entry("edit", "CmdOrCtrl+E")}));
  table.set("other", made({entry("quit", "CmdOrCtrl+Q")}));
  EXPECT_EQ(table.entry_for(GDK_KEY_e, GDK_CONTROL_MASK), "edit");
  EXPECT_EQ(table.entry_for(GDK_KEY_q, GDK_CONTROL_MASK), "quit");
  // The entry's key went with the menu that had it.
  table.set("focus", made({entry("edit", std::nullopt)}));
  EXPECT_EQ(table.entry_for(GDK_KEY_e, GDK_CONTROL_MASK), std::nullopt);
  EXPECT_EQ(table.entry_for(GDK_KEY_q, GDK_CONTROL_MASK), "quit");
}

}  // namespace
}  // namespace quillora::shell::gtk
