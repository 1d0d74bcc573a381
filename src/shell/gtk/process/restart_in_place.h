// Replacing the running process with the program installed at its path, as after an
// upgrade: the same process (its parent and session keep it), the new program's code.
// Main thread only.
#pragma once

#include <gio/gio.h>

#include <string>
#include <vector>

#include "base/error.h"

#include "shell/gtk/glib/main_loop_call.h"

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

// A restart in place asked for now and carried out once the main loop is free: a D-Bus call
// that asked for it (the notification's button, an action) gets its answer first.
class PlannedRestart {
 public:
  // Refused when the program at this process's path cannot be run (see can_restart).
  Status plan(GApplication* application, std::vector<std::string> arguments,
              std::string program_name);

 private:
  MainLoopCall restart_;
};

}  // namespace quillora::shell::gtk
