// The one thing the command line carries: a launcher action (`--action=ID`), as the
// launcher entry's desktop actions start the program. Anything else is ignored, as
// before, so a launcher that adds arguments of its own does no harm.
#pragma once

#include <optional>
#include <string>

namespace quillora::shell {

// The last `--action=ID` among main's arguments (the program's name, argv[0], excluded).
std::optional<std::string> launcher_action_argument(int argc, const char* const* argv);

}  // namespace quillora::shell
