// After an upgrade under the running app: telling the user once, and restarting into the
// installed version with the same windows shown and the overlay's setting kept.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/program_state.h"
#include "shell/app.h"

namespace quillora {

// The action the notices' "Restart" button hands back.
inline constexpr std::string_view restart_action = "restart";

// The notification and the windows' bar for `reason` (which file was replaced).
shell::Notification updated_notification(std::string_view reason);
shell::WindowNotice updated_window_notice();

// What the restarted process is told: the windows shown now and whether the overlay stays
// on top. `--shown=main,focus --overlay-on-top=no`, say.
std::vector<std::string> restart_arguments(const shell::App& app, const ProgramState& state);
// The same read back from main's arguments (argv[0] excluded); nothing when this start is
// not a restart. Unknown labels are ignored.
std::optional<RestoredWindows> restored_windows_argument(int argc, const char* const* argv);

// Saves what is pending and has the process replaced; when that cannot be, the app runs on
// and the user is told.
void restart_program(const shell::App& app, ProgramState& state);

}  // namespace quillora
