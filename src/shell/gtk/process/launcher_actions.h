// The launcher entry's actions ("Open Quillora", "Quit Quillora" in its menu): each is a
// GAction of the application, so a second start, or the desktop, activates it in the first
// over D-Bus. Main thread only.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillora::shell::gtk {

// Adds an action named after each id to `application`; `activated` hears its name. The
// actions hold `activated` for as long as the application holds them.
void add_launcher_actions(GApplication* application, const std::vector<std::string>& ids,
                          std::function<void(const std::string& id)> activated);

// With `wanted` asked for and another instance running, sends it there and returns the exit
// code; nothing when this process is to run. An id not among `ids`, or a bus that refuses
// the registration, ends the process with a line to standard error after `program_name`.
std::optional<int> forward_launcher_action(GApplication* application,
                                           const std::vector<std::string>& ids,
                                           const std::string& wanted,
                                           const std::string& program_name);

}  // namespace quillora::shell::gtk
