// The five changes on a record, each touching only its own field.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "focus/changes.h"

namespace quillora::focus {
namespace {

constexpr std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();

Focus with(std::size_t areas, std::uint64_t current, bool rotate = true) {
  Focus focus{.areas = {}, .current = current, .rotate = rotate};
  for (std::size_t i = 0; i < areas; ++i)
    focus.areas.push_back({std::string(1, char('A' + i))});
  return focus;
}

TEST(Changes, RotationStepWrapsIn64BitsAndResetsShortLists) {
  struct Case {
    std::size_t areas;
    std::uint64_t current;
    std::uint64_t after;
  };
  const Case cases[] = {
      {3, 0, 1},           {3, 2, 0}, {3, 7, 2}, {3, largest, 0},  // largest + 1 wraps to 0
      {2, largest - 1, 1}, {1, 0, 0}, {1, 5, 0}, {0, 4, 0},
  };
  for (const auto& c : cases) {
    Focus focus = with(c.areas, c.current, false);
    rotation_step(focus);
    EXPECT_EQ(focus.current, c.after) << c.areas << " areas from " << c.current;
    EXPECT_FALSE(focus.rotate);
    EXPECT_EQ(focus.areas.size(), c.areas);
  }
}

TEST(Changes, SelectIndexTakesOnlyIndicesInRange) {
  struct Case {
    std::uint64_t index;
    std::uint64_t after;
  };
  for (const auto& c : {Case{0, 0}, Case{2, 2}, Case{3, 1}, Case{largest, 1}}) {
    Focus focus = with(3, 1);
    select_index(focus, c.index);
    EXPECT_EQ(focus.current, c.after) << c.index;
    EXPECT_TRUE(focus.rotate);
  }
}

TEST(Changes, RotationFlagChangesLeaveTheRestAlone) {
  Focus focus = with(3, 2, true);
  set_rotation(focus, true);
  EXPECT_EQ(focus, with(3, 2, true));
  set_rotation(focus, false);
  EXPECT_EQ(focus, with(3, 2, false));
  toggle_rotation(focus);
  EXPECT_EQ(focus, with(3, 2, true));
  toggle_rotation(focus);
  EXPECT_EQ(focus, with(3, 2, false));
}

TEST(Changes, ReplaceAreasNormalisesAndKeepsRotation) {
  Focus focus = with(2, 1, false);
  replace_areas(focus, {"  x  ", "", "   ", "y"});
  EXPECT_EQ(focus, (Focus{.areas = {{"x"}, {"y"}}, .current = 1, .rotate = false}));
  replace_areas(focus, {});
  EXPECT_EQ(focus, (Focus{.areas = {}, .current = 0, .rotate = false}));
}

}  // namespace
}  // namespace quillora::focus
