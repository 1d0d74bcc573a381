// Whether a remembered window position is still somewhere the user can reach: screens
// come and go (a laptop leaves its dock), and a window placed off every screen could
// never be dragged back.
#pragma once

#include <span>

namespace quillora::shell {

struct Rectangle {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// How much of the title bar must be on one screen for the user to take hold of it.
inline constexpr int reachable_width = 100;
inline constexpr int reachable_height = 20;

// Whether the strip along the top of `window` (its title bar) overlaps one of `screens`
// by at least reachable_width × reachable_height.
bool title_bar_reachable(const Rectangle& window, std::span<const Rectangle> screens);

}  // namespace quillora::shell
