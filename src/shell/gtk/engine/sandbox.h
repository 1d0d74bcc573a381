// The web engine's sandbox: each web process runs under bubblewrap in namespaces of its
// own (mount, user, PID, IPC, network) with a seccomp filter, and reaches the session
// bus only through xdg-dbus-proxy. Remote content that finds a hole in the engine then
// still cannot read the user's files.
#pragma once

#include "base/error.h"

namespace quillora::shell::gtk {

// Whether the sandbox can run on this machine: both helpers are installed and bubblewrap
// can make the namespaces (some containers forbid user namespaces). Costs one short
// bubblewrap run. The error says what is missing and what the user can do about it.
Status sandbox_available();

}  // namespace quillora::shell::gtk
