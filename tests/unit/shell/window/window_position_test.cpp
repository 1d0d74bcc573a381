// Which remembered positions are still reachable on the screens there are now.
#include "shell/window/window_position.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillora::shell {
namespace {

TEST(WindowPosition, OnlyATitleBarOnAScreenIsReachable) {
  // Two screens side by side: 1920 × 1080 and, to its right, 1280 × 1024.
  const std::vector<Rectangle> screens = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  const struct {
    const char* name;
    Rectangle window;
    bool reachable;
  } cases[] = {
      {"on the first screen", {100, 100, 1280, 840}, true},
      {"across both", {1500, 100, 1280, 840}, true},
      {"on the second screen", {2000, 50, 1280, 840}, true},
      {"below the shorter second screen", {2000, 1030, 800, 600}, false},
      {"just enough title bar on the left edge", {-1180, 10, 1280, 840}, true},
      {"too little title bar on the left edge", {-1190, 10, 1280, 840}, false},
      {"right of every screen", {5000, 100, 1280, 840}, false},
      {"above every screen", {100, -500, 1280, 840}, false},
      {"title bar just above the top edge", {100, -5, 1280, 840}, false},
  };
  for (const auto& [name, window, reachable] : cases)
    EXPECT_EQ(title_bar_reachable(window, screens), reachable) << name;
  EXPECT_FALSE(title_bar_reachable({0, 0, 800, 600}, {})) << "no screens at all";
}

}  // namespace
}  // namespace quillora::shell
