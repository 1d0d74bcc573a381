#include "shell/gtk/sandbox.h"

#include <glib.h>

#include <string>

#include "shell/gtk/glib_handles.h"

namespace quillora::shell::gtk {

Status sandbox_available() {
  // The engine starts both by name; without either its web processes would not start.
  for (const char* helper : {"bwrap", "xdg-dbus-proxy"}) {
    if (GCharPtr found(g_find_program_in_path(helper)); found == nullptr)
      return fail(std::string(helper) + " is not installed");
  }
  // The namespaces the engine asks for: without them the engine would abort its web
  // process on every start, a window with no page at all.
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
  if (!ran) return fail("bwrap cannot be started: " + describe(error.get()));
  if (!g_spawn_check_wait_status(status, nullptr)) {
    std::string said = errors != nullptr ? errors.get() : "";
    while (!said.empty() && (said.back() == '\n' || said.back() == ' '))
      said.pop_back();
    return fail("bwrap cannot make its namespaces here" + (said.empty() ? "" : ": " + said));
  }
  return {};
}

}  // namespace quillora::shell::gtk
