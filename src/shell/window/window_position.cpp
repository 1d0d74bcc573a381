#include "shell/window/window_position.h"

#include <algorithm>

namespace quillora::shell {

bool title_bar_reachable(const Rectangle& window, std::span<const Rectangle> screens) {
  const Rectangle title_bar{window.x, window.y, window.width, reachable_height};
  return std::ranges::any_of(screens, [&](const Rectangle& screen) {
    const int left = std::max(title_bar.x, screen.x);
    const int right = std::min(title_bar.x + title_bar.width, screen.x + screen.width);
    const int top = std::max(title_bar.y, screen.y);
    const int bottom = std::min(title_bar.y + title_bar.height, screen.y + screen.height);
    return right - left >= reachable_width && bottom - top >= reachable_height;
  });
}

}  // namespace quillora::shell
