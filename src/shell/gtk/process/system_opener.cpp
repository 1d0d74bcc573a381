#include "shell/gtk/process/system_opener.h"

#include <sys/stat.h>

#include <string>

#include "shell/gtk/glib/glib_handles.h"

namespace quillora::shell::gtk {
namespace {

void reaped(GPid pid, gint, gpointer) {
  g_spawn_close_pid(pid);
}

// Runs in the child between fork and exec, where umask is safe to call.
void take_user_umask(gpointer user_umask) {
  ::umask(*static_cast<const mode_t*>(user_umask));
}

}  // namespace

Result<GPid> start_opener(const char* program, std::string_view uri, mode_t user_umask) {
  std::string program_name(program);
  std::string argument(uri);
  char* argv[] = {program_name.data(), argument.data(), nullptr};
  GPid pid = 0;
  GError* raw_error = nullptr;
  // DO_NOT_REAP_CHILD: the child watch below reaps it on the main loop, so an opener that
  // lives long costs no thread, and one that ends leaves no zombie behind.
  const gboolean started =
      g_spawn_async(nullptr, argv, nullptr,
                    static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                             G_SPAWN_STDIN_FROM_DEV_NULL),
                    take_user_umask, &user_umask, &pid, &raw_error);
  GErrorPtr error(raw_error);
  if (!started) return fail(describe(error.get()));
  g_child_watch_add(pid, reaped, nullptr);
  return pid;
}

}  // namespace quillora::shell::gtk
