// The process as the desktop sees it: named after the app, and one GtkApplication per user
// on the session bus. Main thread, before GTK opens the display.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "shell/gtk/glib/glib_handles.h"

namespace quillora::shell::gtk {

// Takes over the launcher's activation (see adopt_activation_token) and names the process:
// the application id names the windows' class (X11) and app id (Wayland), so the desktop
// matches them to the launcher entry of the same name.
void name_the_process(const std::string& identifier, const std::string& product_name);

// Unique on the session bus where `identifier` is a valid application id: a second start
// activates the first and ends. Without a session bus GApplication runs on, unshared. Each
// id of `action_lists` is an action of it (see add_launcher_actions), which `activated`
// hears.
GObjectPtr<GtkApplication> make_application(
    const std::string& identifier,
    std::initializer_list<const std::vector<std::string>*> action_lists,
    const std::function<void(const std::string& id)>& activated);

// Runs `application` until it quits, SIGTERM and SIGINT calling `ask_to_end` meanwhile (see
// TerminationSignals); its exit status. With `wanted`, one of `launcher_actions`, asked for
// and another instance running, sends it there instead (see forward_launcher_action).
int run_application(GApplication* application, const std::vector<std::string>& launcher_actions,
                    const std::optional<std::string>& wanted, const std::string& program_name,
                    std::function<void()> ask_to_end);

}  // namespace quillora::shell::gtk
