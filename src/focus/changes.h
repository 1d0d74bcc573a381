// The five changes of the focus record. Each runs on the locked record, never fails,
// and touches only the field it names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "focus/focus.h"

namespace quillora::focus {

// The next area, wrapping in 64 bits; with fewer than two areas, the first.
void rotation_step(Focus& focus);
// The area at `index` becomes current; an index past the end changes nothing.
void select_index(Focus& focus, std::uint64_t index);
void set_rotation(Focus& focus, bool rotate);
void toggle_rotation(Focus& focus);
void replace_areas(Focus& focus, std::vector<std::string> names);

}  // namespace quillora::focus
