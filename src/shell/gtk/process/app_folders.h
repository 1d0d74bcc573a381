// The app's own folders, worked out once from the user's XDG folders: the configuration
// folder the program keeps its files in, the data and cache folders of the web engine, and
// the runtime folder, which lasts one boot.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace quillora::shell::gtk {

// The user's folders as GLib reads them ($XDG_CONFIG_HOME and the rest, with their
// defaults under the home folder).
struct UserFolders {
  std::filesystem::path config, home, data, cache, runtime;
};
UserFolders user_folders();

struct AppFolders {
  Result<std::filesystem::path> config;  // refused when no absolute one can be found
  std::filesystem::path data;            // the engine's: cookies, the web app's storage
  std::filesystem::path cache;
  std::filesystem::path runtime;
};

// The folders named `identifier` in the user's. A relative $XDG_CONFIG_HOME, which GLib
// passes on as it is, is ignored as the XDG rules say: it would put the program's files
// wherever it happened to be started; ~/.config stands in.
AppFolders app_folders(std::string_view identifier, const UserFolders& user);

// What is kept to the user alone: the configuration folder, when there is one, the data
// and the cache.
std::vector<std::filesystem::path> private_folders(const AppFolders& folders);

}  // namespace quillora::shell::gtk
