// Where downloads are written: each one in a private folder of its own, made fresh in the
// user's download folder, while it runs; then moved out under its final name, never over a
// file that is there, never through a link and never executable, and the private folder
// removed with whatever the engine left in it.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "base/error.h"

namespace quillora::shell::gtk {

// The XDG download folder ($XDG_CONFIG_HOME/user-dirs.dirs), or ~/Downloads when none is
// set; made when missing, with the permissions `user_umask` gives (the app's own umask
// may be narrower).
Result<std::filesystem::path> download_folder(mode_t user_umask);

// The start of every private folder's name; hidden, so file managers leave it out.
inline constexpr std::string_view private_folder_prefix = ".quillora-download-";

struct DownloadTarget {
  std::filesystem::path folder;          // the download folder
  std::filesystem::path private_folder;  // made for this download alone, 0700, in `folder`
  std::string name;                      // safe, as suggested; what it is to be called
  dev_t device = 0;                      // the private folder as made, so that another
  ino_t inode = 0;                       // one put in its place is left alone

  // Where the engine is to write; its own intermediate files go beside it.
  std::filesystem::path destination() const { return private_folder / name; }
};

// A fresh private folder in `folder` for a download suggested as `suggested` (made safe).
// Nothing in `folder` lies on the engine's way, whatever links other programs put there,
// and the final move is a rename within one file system.
Result<DownloadTarget> make_download_target(const std::filesystem::path& folder,
                                            std::string_view suggested);

// Moves the complete download out of its private folder into the download folder, under
// its name or the next free one, never replacing a file (a link included) that is there;
// the file must be a regular one, opened without following links, and first gets the
// permissions a program of the user's makes (0666 less `user_umask`). Returns the final
// path. The private folder stays, for remove_private_folder.
Result<std::filesystem::path> move_into_place(const DownloadTarget& target, mode_t user_umask);

// Removes the private folder and everything in it, following no link and going into no
// folder but itself. Nothing to do when it is gone already; a failure, with nothing
// touched, when something else has been put in its place.
Status remove_private_folder(const DownloadTarget& target);

}  // namespace quillora::shell::gtk
