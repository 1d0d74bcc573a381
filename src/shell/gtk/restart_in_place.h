// Replacing the running process with the program installed at its path, as after an
// upgrade: the same process (its parent and session keep it), the new program's code.
// Main thread only.
#pragma once

#include <gio/gio.h>

#include <string>
#include <vector>

#include "base/error.h"

namespace quillora::shell::gtk {

// Leaves the session bus (and waits until the bus has let go of the application's name,
// so the new program is not taken for a second start), then executes the program at this
// process's path with `arguments`. Returns only when it cannot: before leaving the bus
// when the program is missing or cannot be run, and after it only when executing failed.
Status restart_in_place(GApplication* application, const std::vector<std::string>& arguments);

}  // namespace quillora::shell::gtk
