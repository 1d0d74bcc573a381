// The start-up step the shell runs once its event loop is ready, and the run-event rule.
#pragma once

#include "app/program_state.h"
#include "base/error.h"
#include "shell/app.h"

namespace quillora {

// Builds the windows, loads the focus record and makes the focus service with its file
// writer and tray item, sets up the dock presence and the overlay, attaches the
// window-event handlers and starts the rotation and stay-on-top timers.
Status start_up(shell::App& app, ProgramState& state);

// Holds back every exit request without an exit code, so that the app lives on in
// the menu bar when its windows are gone; everything else passes.
void on_run_event(const shell::App& app, shell::RunEvent& event);

// Told once when no tray host shows the tray item.
shell::Notification no_tray_notice();

}  // namespace quillora
