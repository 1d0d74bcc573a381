// The overlay's stay-on-top setting and how it is put into effect on a window.
#pragma once

#include "app/program_state.h"
#include "shell/window.h"

namespace quillora {

// Puts the current stay-on-top setting into effect on `window`: the overlay placement
// while it is on, the ordinary one while it is off. A failure is ignored. Main thread
// only.
void apply_stay_on_top(const shell::Window& window, const ProgramState& state);

// The bodies of the page commands set_stay_on_top and stay_on_top.
void set_stay_on_top(const shell::Window& calling_window, ProgramState& state, bool enabled);
bool stay_on_top(const ProgramState& state);

}  // namespace quillora
