// The Linux desktop backend of the shell: GTK 3 windows with WebKitGTK 4.1 web
// views, the application's own pages on a custom URI scheme, the page bridge, a
// StatusNotifierItem tray, and one process per user through GApplication.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/backend.h"

namespace quillora::shell::gtk {

struct GtkBackendOptions {
  // Pages served besides the configured ones (test builds add their own here).
  std::vector<LocalPage> extra_pages;
  // Declared windows whose start page is replaced by another local page, by label.
  std::map<std::string, std::string, std::less<>> local_page_overrides;
  // When a window that cannot reach its site tries again first (then doubling).
  std::chrono::milliseconds first_retry_delay{2000};
  // How long a page of a window's own site may take to start arriving.
  std::chrono::milliseconds load_deadline{std::chrono::seconds(30)};
  // How long the tray item may go without a tray host, after start or after the host goes
  // away, before the user is told where the menu is. At login, programs start alongside
  // the panel: GNOME Shell loads its AppIndicator extension, and Plasma and Xfce their tray
  // plugins, seconds after the session starts, later on a slow disk or a network home.
  // 30 s covers that, and a desktop with no tray at all is still told of soon.
  std::chrono::milliseconds tray_host_grace{std::chrono::seconds(30)};
  // How long every window must have been hidden before the app gives its freed heap back
  // (see IdleMemory). Half a minute: a window closed and opened again soon after, as people
  // do to glance at something, costs nothing; an app put away for the hours it waits in the
  // tray gives it back soon enough.
  std::chrono::milliseconds idle_memory_delay{std::chrono::seconds(30)};
  // One of Config::launcher_actions asked for on the command line: sent to the running
  // instance, or carried out here once started when this is the first.
  std::optional<std::string> launcher_action;
};

// Must be called on the thread that will run the application: it becomes the
// main thread.
std::shared_ptr<Backend> make_gtk_backend(GtkBackendOptions options = {});

}  // namespace quillora::shell::gtk
