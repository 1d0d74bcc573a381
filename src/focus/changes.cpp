#include "focus/changes.h"

namespace quillora::focus {

void rotation_step(Focus& focus) {
  const std::uint64_t count = focus.areas.size();
  focus.current = count >= 2 ? (focus.current + 1) % count : 0;
}

void select_index(Focus& focus, std::uint64_t index) {
  if (index < focus.areas.size()) focus.current = index;
}

void set_rotation(Focus& focus, bool rotate) {
  focus.rotate = rotate;
}

void toggle_rotation(Focus& focus) {
  focus.rotate = !focus.rotate;
}

void replace_areas(Focus& focus, std::vector<std::string> names) {
  focus.set_areas(std::move(names));
}

}  // namespace quillora::focus
