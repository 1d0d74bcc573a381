// Replacing the running process with the program installed at its path, as after an
// upgrade: the same process (its parent and session keep it), the new program's code.
// Main thread only.
#pragma once

#include <gio/gio.h>

#include <string>
#include <vector>

#include "base/error.h"

namespace quillora::shell::gtk {

// Whether the program at this process's path can be run.
Status can_restart();

// Leaves the session bus (and waits until the bus has let go of the application's name,
// so the new program is not taken for a second start), then executes the program at this
// process's path with `arguments`. Should that fail, the process ends with a line after
// `program_name` on standard error: without its bus it could not go on.
[[noreturn]] void restart_in_place(GApplication* application,
                                   const std::vector<std::string>& arguments,
                                   const std::string& program_name);

}  // namespace quillora::shell::gtk
