#include "shell/gtk/process/app_folders.h"

#include <glib.h>

namespace quillora::shell::gtk {

UserFolders user_folders() {
  // g_get_user_config_dir defaults to ~/.config, the home folder from the password
  // database when $HOME is unset.
  return {.config = g_get_user_config_dir(),
          .home = g_get_home_dir(),
          .data = g_get_user_data_dir(),
          .cache = g_get_user_cache_dir(),
          .runtime = g_get_user_runtime_dir()};
}

AppFolders app_folders(std::string_view identifier, const UserFolders& user) {
  // g_get_user_config_dir passes a relative $XDG_CONFIG_HOME on as it is, which the XDG
  // rules say to ignore: it would put the file wherever the app happened to be started.
  // Workaround: GLib 2.74 returns a relative $XDG_CONFIG_HOME unchanged; no upstream report
  // found. Remove when g_get_user_config_dir ignores a relative value.
  std::filesystem::path config_base = user.config;
  if (!config_base.is_absolute()) config_base = user.home / ".config";
  return {.config = config_base.is_absolute()
                        ? Result<std::filesystem::path>(config_base / identifier)
                        : fail("no absolute configuration folder"),
          .data = user.data / identifier,
          .cache = user.cache / identifier,
          .runtime = user.runtime / identifier};
}

std::vector<std::filesystem::path> private_folders(const AppFolders& folders) {
  std::vector<std::filesystem::path> kept;
  if (folders.config) kept.push_back(*folders.config);
  kept.push_back(folders.data);
  kept.push_back(folders.cache);
  return kept;
}

}  // namespace quillora::shell::gtk
