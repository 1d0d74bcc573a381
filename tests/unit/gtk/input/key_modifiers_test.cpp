// The one modifier mask every shortcut reads: the modifiers a shortcut names are kept, the
// locks, AltGr, the mouse buttons and the virtual Hyper and Meta are not.
#include "shell/gtk/input/key_modifiers.h"

#include <gtest/gtest.h>

namespace quillora::shell::gtk {
namespace {

constexpr guint ctrl = GDK_CONTROL_MASK;
constexpr guint shift = GDK_SHIFT_MASK;
constexpr guint alt = GDK_MOD1_MASK;
constexpr guint super = GDK_SUPER_MASK;

TEST(ShortcutModifiers, KeepsWhatShortcutsNameAndDropsTheRest) {
  const struct {
    guint state;
    guint expected;
  } cases[] = {
      {0, 0},
      {ctrl, ctrl},
      {shift, shift},
      {alt, alt},
      {super, super},
      {ctrl | shift | alt | super, ctrl | shift | alt | super},
      {ctrl | GDK_LOCK_MASK, ctrl},                        // Caps Lock
      {ctrl | GDK_MOD2_MASK, ctrl},                        // Num Lock
      {alt | GDK_MOD5_MASK, alt},                          // AltGr (ISO Level 3)
      {ctrl | GDK_BUTTON1_MASK | GDK_BUTTON3_MASK, ctrl},  // a held mouse button, as the wheel has
      {super | GDK_MOD4_MASK | GDK_HYPER_MASK, super},     // Super's key, as X reports it
      {alt | GDK_META_MASK, alt},                          // Meta on Alt's modifier
      {GDK_HYPER_MASK | GDK_META_MASK | GDK_MOD3_MASK, 0},
  };
  for (const auto& [state, expected] : cases)
    EXPECT_EQ(static_cast<guint>(shortcut_modifiers(state)), expected) << std::hex << state;
}

}  // namespace
}  // namespace quillora::shell::gtk
