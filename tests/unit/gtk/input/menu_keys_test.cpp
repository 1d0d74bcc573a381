// Menu entries' keys read as GTK reads keys, and key presses matched to their entry.
#include "shell/gtk/input/menu_keys.h"

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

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

TEST(MenuKeys, KeyPressesFindTheirEntry) {
  const Menu menu{{entry("edit", "CmdOrCtrl+E"), entry("quit", "CmdOrCtrl+Q"),
                   entry("open", std::nullopt), entry("off", "Ctrl+Shift+O", false),
                   entry("help", "Alt+F1"), separator()}};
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
      {GDK_KEY_q, GdkModifierType(0), std::nullopt},
      {GDK_KEY_Q, GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK), std::nullopt},
      {GDK_KEY_o, GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK), std::nullopt},  // disabled
      {GDK_KEY_x, GDK_CONTROL_MASK, std::nullopt},
  };
  for (const auto& [keyval, state, expected] : cases)
    EXPECT_EQ(menu_entry_for_key(keys, keyval, state), expected) << gdk_keyval_name(keyval);
}

}  // namespace
}  // namespace quillora::shell::gtk
