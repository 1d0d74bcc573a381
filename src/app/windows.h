// The three windows and the dock presence.
#pragma once

#include <string_view>

#include "app/program_state.h"
#include "app/window_memory.h"
#include "base/error.h"
#include "shell/app.h"
#include "shell/window.h"

namespace quillora {

// Creates `main` (visible) and then `focus` (hidden), each at the zoom `memory` has for it;
// the first creation error is returned.
Status build_windows(const shell::App& app, const WindowMemory& memory);

// Brings the window forward (shown, unminimised and focused; a failure ignored), then
// updates the dock presence, also when no window has that label.
void show_window(const shell::App& app, std::string_view label);

// Regular while any window but the overlay is visible, else accessory. A failed
// visibility query counts as hidden. The policy is set on every call.
void sync_dock_presence_generic(const shell::App& app);

// Hides `setup` and updates the dock presence.
void close_setup(const shell::App& app);

// Handles every event of one window: a close only hides it; the overlay re-applies its
// stay-on-top settings when shown, moved, focused, unfocused or rescaled, and runs its
// timer while shown.
shell::WindowEventHandler window_event_handler(ProgramState& state, bool overlay);

}  // namespace quillora
