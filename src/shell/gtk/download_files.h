// Where downloads are written: the user's download folder, a hidden partial file while a
// download runs, and the move to the final name once it is complete, never over a file
// that is there and never executable.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace quillora::shell::gtk {

// The XDG download folder ($XDG_CONFIG_HOME/user-dirs.dirs), or ~/Downloads when none is
// set; made when missing, with the permissions `user_umask` gives (the app's own umask
// may be narrower).
Result<std::filesystem::path> download_folder(mode_t user_umask);

struct DownloadTarget {
  std::filesystem::path partial;  // written while the download runs
  std::string name;               // what it is to be called once complete
};

// A free name in `folder` for `suggested` (made safe), and its partial file, both neither
// on disk nor `reserved` (by downloads still running).
Result<DownloadTarget> choose_download_target(
    const std::filesystem::path& folder, std::string_view suggested,
    const std::function<bool(const std::string&)>& reserved);

// Gives the complete partial file its final name in its folder, or the next free one if
// that has been taken meanwhile, without ever replacing a file; drops every execute bit
// first: the file gets the permissions a program of the user's makes (0666 less
// `user_umask`). Returns the final path.
Result<std::filesystem::path> move_into_place(const DownloadTarget& target, mode_t user_umask);

}  // namespace quillora::shell::gtk
