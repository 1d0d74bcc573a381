#include "shell/gtk/engine/sandbox.h"

#include <glib.h>

#include <string>

#include "shell/gtk/glib/glib_handles.h"

namespace quillora::shell::gtk {

Status sandbox_available() {
  // The engine starts both by name; without either its web processes would not start.
  struct Helper {
    const char* program;
    const char* package;
  };
  for (const Helper helper :
       {Helper{"bwrap", "bubblewrap"}, Helper{"xdg-dbus-proxy", "xdg-dbus-proxy"}}) {
    if (GCharPtr found(g_find_program_in_path(helper.program)); found == nullptr)
      return fail(std::string(helper.program) + " is not installed; install the " + helper.package +
                  " package");
  }
  // The namespaces the engine asks for: without them the engine would abort its web
  // process on every start, a window with no page at all.
  // Workaround: WebKitGTK 2.50 (bubblewrap 0.12) checks that bwrap works only in a container
  // (https://github.com/WebKit/WebKit/pull/13985). Remove when it falls back everywhere.
  const char* argv[] = {"bwrap",
                        "--unshare-user-try",
                        "--unshare-pid",
                        "--unshare-ipc",
                        "--unshare-uts",
                        "--unshare-net",
                        "--die-with-parent",
                        "--ro-bind",
                        "/",
                        "/",
                        "--proc",
                        "/proc",
                        "--dev",
                        "/dev",
                        "true",
                        nullptr};
  GError* raw_error = nullptr;
  gchar* raw_errors = nullptr;
  gint status = 0;
  const gboolean ran =
      g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr,
                   static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                                            G_SPAWN_STDIN_FROM_DEV_NULL),
                   nullptr, nullptr, nullptr, &raw_errors, &status, &raw_error);
  GErrorPtr error(raw_error);
  GCharPtr errors(raw_errors);
  if (!ran)
    return fail("bwrap cannot be started: " + describe(error.get()) +
                "; reinstall the bubblewrap package");
  if (!g_spawn_check_wait_status(status, nullptr)) {
    std::string said = errors != nullptr ? errors.get() : "";
    while (!said.empty() && (said.back() == '\n' || said.back() == ' '))
      said.pop_back();
    return fail("bwrap cannot make its namespaces here" + (said.empty() ? "" : ": " + said) +
                "; allow unprivileged user namespaces (the sysctl "
                "kernel.unprivileged_userns_clone on Debian), or run outside the container "
                "that forbids them");
  }
  return {};
}

}  // namespace quillora::shell::gtk
