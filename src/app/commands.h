// The page commands: get_focus, select_area, set_rotate, set_focus_areas, close_setup,
// set_stay_on_top and stay_on_top.
#pragma once

#include "app/program_state.h"
#include "shell/app.h"
#include "shell/invoke.h"

namespace quillora {

// Answers `call` and returns true when its name is one of the seven commands (exact,
// case-sensitive); returns false without answering otherwise. Bad arguments are
// answered with the shell's argument error and change nothing. Changes of the record are
// answered once made in memory; the file follows on the writer's thread.
bool handle_command(ProgramState& state, const shell::App& app, shell::Invoke& call);

}  // namespace quillora
