// What the tray menu's entries do.
#pragma once

#include "app/program_state.h"
#include "shell/app.h"
#include "shell/tray.h"

namespace quillora {

// Acts on one menu activation by the item's id; unknown ids are ignored.
void on_menu_event(ProgramState& state, const shell::App& app, const shell::MenuEvent& event);

}  // namespace quillora
