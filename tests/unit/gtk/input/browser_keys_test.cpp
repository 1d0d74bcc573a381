// Browser keys: each key and modifier mix to its action, the near misses to none, and
// which actions the window takes before the page.
#include "shell/gtk/input/browser_keys.h"

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

namespace quillora::shell::gtk {
namespace {

constexpr auto none = GdkModifierType(0);
constexpr auto ctrl = GDK_CONTROL_MASK;
constexpr auto shift = GDK_SHIFT_MASK;
constexpr auto alt = GDK_MOD1_MASK;
constexpr auto ctrl_shift = GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK);

TEST(BrowserKeys, EachKeyToItsAction) {
  const struct {
    guint keyval;
    GdkModifierType state;
    BrowserKey expected;
  } cases[] = {
      {GDK_KEY_F5, none, BrowserKey::reload},
      {GDK_KEY_r, ctrl, BrowserKey::reload},
      {GDK_KEY_Reload, none, BrowserKey::reload},
      {GDK_KEY_F5, shift, BrowserKey::hard_reload},
      {GDK_KEY_F5, ctrl, BrowserKey::hard_reload},
      {GDK_KEY_R, ctrl_shift, BrowserKey::hard_reload},  // Shift makes the letter upper case
      {GDK_KEY_Left, alt, BrowserKey::back},
      {GDK_KEY_Right, alt, BrowserKey::forward},
      {GDK_KEY_Back, none, BrowserKey::back},
      {GDK_KEY_Forward, none, BrowserKey::forward},
      {GDK_KEY_f, ctrl, BrowserKey::find},
      {GDK_KEY_F, GdkModifierType(ctrl | GDK_LOCK_MASK), BrowserKey::find},  // Caps Lock on
      {GDK_KEY_f, GdkModifierType(ctrl | GDK_MOD2_MASK), BrowserKey::find},  // Num Lock on
      {GDK_KEY_F3, none, BrowserKey::find_next},
      {GDK_KEY_g, ctrl, BrowserKey::find_next},
      {GDK_KEY_F3, shift, BrowserKey::find_previous},
      {GDK_KEY_G, ctrl_shift, BrowserKey::find_previous},
      {GDK_KEY_p, ctrl, BrowserKey::print},
      {GDK_KEY_w, ctrl, BrowserKey::close_window},
      {GDK_KEY_F4, ctrl, BrowserKey::close_window},
      {GDK_KEY_q, ctrl, BrowserKey::quit},
      // Near misses: another modifier, or none, leaves the key to the page.
      {GDK_KEY_r, none, BrowserKey::none},
      {GDK_KEY_r, alt, BrowserKey::none},
      {GDK_KEY_Left, none, BrowserKey::none},
      {GDK_KEY_Left, ctrl, BrowserKey::none},
      {GDK_KEY_f, none, BrowserKey::none},
      {GDK_KEY_F, ctrl_shift, BrowserKey::none},
      {GDK_KEY_p, ctrl_shift, BrowserKey::none},
      {GDK_KEY_q, GdkModifierType(ctrl | alt), BrowserKey::none},
      {GDK_KEY_w, GdkModifierType(ctrl | GDK_SUPER_MASK), BrowserKey::none},
      {GDK_KEY_F4, alt, BrowserKey::none},  // the window manager's
      {GDK_KEY_Escape, none, BrowserKey::none},
  };
  for (const auto& [keyval, state, expected] : cases) {
    EXPECT_EQ(browser_key(keyval, state), expected)
        << gdk_keyval_name(keyval) << " with modifiers " << state;
  }
}

TEST(BrowserKeys, ClosingQuittingAndHistoryAreTakenBeforeThePage) {
  for (const auto key :
       {BrowserKey::reload, BrowserKey::hard_reload, BrowserKey::find, BrowserKey::find_next,
        BrowserKey::find_previous, BrowserKey::print, BrowserKey::none})
    EXPECT_FALSE(taken_before_page(key)) << static_cast<int>(key);
  for (const auto key :
       {BrowserKey::close_window, BrowserKey::quit, BrowserKey::back, BrowserKey::forward})
    EXPECT_TRUE(taken_before_page(key)) << static_cast<int>(key);
}

TEST(BrowserKeys, TheMousesBackAndForwardButtons) {
  EXPECT_EQ(browser_button(8), BrowserKey::back);
  EXPECT_EQ(browser_button(9), BrowserKey::forward);
  for (const guint other : {1u, 2u, 3u, 10u})
    EXPECT_EQ(browser_button(other), BrowserKey::none) << other;
}

}  // namespace
}  // namespace quillora::shell::gtk
