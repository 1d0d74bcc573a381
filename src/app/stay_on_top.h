// The overlay's stay-on-top setting and how it is put into effect on a window.
#pragma once

#include "app/program_state.h"
#include "shell/app.h"
#include "shell/window.h"

namespace quillora {

// Puts the current stay-on-top setting into effect on `window`: the overlay placement
// while it is on, the ordinary one while it is off. A failure is ignored. Main thread
// only.
void apply_stay_on_top(const shell::Window& window, const ProgramState& state);

// While the overlay is shown, its placement is put into effect again every period, for
// window managers that lose it (on a workspace switch, say). A hidden overlay keeps its
// hints until it is mapped, so the timer stops with it: an idle app wakes for nothing.
// Main thread only.
// Workaround: for X11 window managers that drop _NET_WM_STATE_ABOVE; which ones was not
// recorded and no upstream report found. Remove when the e2e, KDE and GNOME checks keep the
// overlay above without it.
void start_overlay_timer(const shell::App& app, ProgramState& state);
void stop_overlay_timer(const shell::App& app, ProgramState& state);

// The bodies of the page commands set_stay_on_top and stay_on_top.
void set_stay_on_top(const shell::Window& calling_window, ProgramState& state, bool enabled);
bool stay_on_top(const ProgramState& state);

}  // namespace quillora
