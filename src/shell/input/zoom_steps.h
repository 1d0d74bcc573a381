// Page zoom in the steps browsers use, so Ctrl+Plus and Ctrl+Minus feel as they do there.
#pragma once

#include <iterator>
#include <span>

#include "shell/window.h"

namespace quillora::shell {

// 50 % to 300 %, as Chromium's steps over that range.
inline constexpr double zoom_steps[] = {0.5,  0.67, 0.75, 0.8, 0.9, 1.0, 1.1,
                                        1.25, 1.5,  1.75, 2.0, 2.5, 3.0};
static_assert(zoom_steps[0] == min_zoom && std::size(zoom_steps) > 0 &&
              zoom_steps[std::size(zoom_steps) - 1] == max_zoom);

// The next step above (`in`) or below `current`; the last step when there is none. A
// `current` between steps (or outside them) moves to the nearest step that way.
double next_zoom(double current, bool in);

// `level` brought into the range of the steps; 1.0 for a level that is not a number.
double clamp_zoom(double level);

}  // namespace quillora::shell
