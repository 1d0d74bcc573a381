// How the placement intent becomes EWMH hints, and what each display says it cannot do.
#include "shell/gtk/window/placement.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/gtk/window/display_choice.h"

namespace quillora::shell::gtk {
namespace {

TEST(Placement, TheOverlayIsAboveStickyAndOutOfTheSwitchersAndOrdinaryIsNone) {
  EXPECT_EQ(hints_for(Placement::overlay),
            (PlacementHints{.keep_above = true, .sticky = true, .skip_switchers = true}));
  EXPECT_EQ(hints_for(Placement::ordinary), PlacementHints{});
}

TEST(Placement, EachDisplaySaysWhatItCannotHonour) {
  const struct {
    DisplayKind display;
    const char* says;  // empty: honours all of it, says nothing
  } cases[] = {
      {DisplayKind::x11, "full-screen"},
      {DisplayKind::x11_on_wayland, "XWayland"},
      {DisplayKind::wayland, "cannot float here"},
      {DisplayKind::wayland_layer_shell, ""},
  };
  for (const auto& [display, says] : cases) {
    const auto limits = overlay_placement_limits(display);
    if (*says == '\0') {
      EXPECT_FALSE(limits) << *limits;
      continue;
    }
    ASSERT_TRUE(limits) << says;
    EXPECT_NE(limits->find(says), std::string::npos) << *limits;
  }
}

}  // namespace
}  // namespace quillora::shell::gtk
