// The one thing the command line carries: a launcher action (`--action=ID`), as the
// launcher entry's desktop actions start the program. Anything else is ignored, as
// before, so a launcher that adds arguments of its own does no harm.
#pragma once

#include <optional>
#include <span>
#include <string>

namespace quillora::shell::gtk {

// The last `--action=ID` among the arguments (the program's name excluded).
std::optional<std::string> launcher_action_argument(std::span<const char* const> arguments);

}  // namespace quillora::shell::gtk
