// How the placement intent becomes EWMH hints, and what this display says it cannot do.
#include "shell/gtk/placement.h"

#include <gtest/gtest.h>

namespace quillora::shell::gtk {
namespace {

TEST(Placement, TheOverlayIsAboveStickyAndOutOfTheSwitchersAndOrdinaryIsNone) {
  EXPECT_EQ(hints_for(Placement::overlay),
            (PlacementHints{.keep_above = true, .sticky = true, .skip_switchers = true}));
  EXPECT_EQ(hints_for(Placement::ordinary), PlacementHints{});
}

TEST(Placement, EachDisplaySaysWhatItCannotHonour) {
  const auto x11 = overlay_placement_limits(true);
  ASSERT_TRUE(x11);
  EXPECT_NE(x11->find("full-screen"), std::string::npos) << *x11;
  const auto wayland = overlay_placement_limits(false);
  ASSERT_TRUE(wayland);
  EXPECT_NE(wayland->find("ordinary window"), std::string::npos) << *wayland;
}

}  // namespace
}  // namespace quillora::shell::gtk
