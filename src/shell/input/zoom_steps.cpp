#include "shell/input/zoom_steps.h"

#include <algorithm>
#include <cmath>
#include <ranges>

namespace quillora::shell {
namespace {

// Steps are rounded figures: a level within this of one counts as on it.
constexpr double tolerance = 0.005;

}  // namespace

double next_zoom(double current, bool in) {
  current = clamp_zoom(current);
  if (in) {
    for (const double step : zoom_steps)
      if (step > current + tolerance) return step;
    return std::ranges::max(zoom_steps);
  }
  for (const double step : zoom_steps | std::views::reverse)
    if (step < current - tolerance) return step;
  return std::ranges::min(zoom_steps);
}

double clamp_zoom(double level) {
  if (!std::isfinite(level)) return 1.0;
  return std::clamp(level, std::ranges::min(zoom_steps), std::ranges::max(zoom_steps));
}

}  // namespace quillora::shell
