// The zoom keys' steps: where each press lands, at and between steps and at the ends.
#include "shell/input/zoom_steps.h"

#include <gtest/gtest.h>

#include <limits>

namespace quillora::shell {
namespace {

TEST(ZoomSteps, EachPressMovesToTheNextStepThatWay) {
  const struct {
    double current;
    bool in;
    double expected;
  } cases[] = {
      {1.0, true, 1.1},     {1.0, false, 0.9},  {1.1, true, 1.25}, {0.9, false, 0.8},
      {1.05, true, 1.1},    {1.05, false, 1.0},  // between steps: the nearest one that way
      {1.1001, true, 1.25},                      // a level a hair off a step counts as on it
      {3.0, true, 3.0},     {0.5, false, 0.5},   // the ends hold
      {9.0, false, 2.5},    {0.1, true, 0.67},   // outside: brought in first
  };
  for (const auto& [current, in, expected] : cases) {
    EXPECT_DOUBLE_EQ(next_zoom(current, in), expected) << current << (in ? " in" : " out");
  }
}

TEST(ZoomSteps, ALevelOutOfRangeOrNotANumberIsBroughtBack) {
  EXPECT_DOUBLE_EQ(clamp_zoom(1.25), 1.25);
  EXPECT_DOUBLE_EQ(clamp_zoom(0.1), 0.5);
  EXPECT_DOUBLE_EQ(clamp_zoom(40.0), 3.0);
  EXPECT_DOUBLE_EQ(clamp_zoom(std::numeric_limits<double>::quiet_NaN()), 1.0);
  EXPECT_DOUBLE_EQ(clamp_zoom(std::numeric_limits<double>::infinity()), 1.0);
}

}  // namespace
}  // namespace quillora::shell
