// The overlay's stay-on-top setting and how it is put into effect on a window.
#pragma once

#include <cstdint>

#include "app/program_state.h"
#include "shell/window.h"

namespace quillora {

// AppKit collection behaviours: can join all spaces + ignores cycle + full-screen
// auxiliary, or managed + participates in cycle.
inline constexpr std::uint64_t on_top_collection_behavior = 1 | 64 | 256;
inline constexpr std::uint64_t ordinary_collection_behavior = 4 | 32;
// kCGScreenSaverWindowLevel and kCGNormalWindowLevel.
inline constexpr std::int64_t on_top_level = 1000;
inline constexpr std::int64_t ordinary_level = 0;

// Puts the current stay-on-top setting into effect on `window`: the shell's always-on-top
// option first, then the native collection behaviour, then the native level. Main thread
// only.
void apply_stay_on_top(const shell::Window& window, const ProgramState& state);

// The bodies of the page commands set_stay_on_top and stay_on_top.
void set_stay_on_top(const shell::Window& calling_window, ProgramState& state, bool enabled);
bool stay_on_top(const ProgramState& state);

}  // namespace quillora
