// Keeps what the app and its web processes write to the user alone: the signed-in
// session (cookies.sqlite), the web app's storage and cache, and the focus areas.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace quillora::shell::gtk {

// For as long as it lives, the process's umask is 077: WebKit's network and web
// processes write the session, the storage and the cache themselves and inherit it, so
// the files they make are 0600 and their folders 0700, with no file to chase after the
// fact. Files made under an older version or a wider umask are narrowed by a walk over
// `folders` (see private_folders) on a thread of its own, as the cache may hold thousands of files
// and start-up need not wait for them: anything made meanwhile is private already. A failure is
// written once to standard error, prefixed with `program_name`.
class PrivateFiles {
 public:
  PrivateFiles(std::vector<std::filesystem::path> folders, std::string program_name);
  PrivateFiles(const PrivateFiles&) = delete;
  PrivateFiles& operator=(const PrivateFiles&) = delete;
  // Waits for the walk, then gives the process the user's umask back.
  ~PrivateFiles();

  // The umask the user started the app with: programs started for the user (a browser,
  // through the system opener) make their files with it, not with the app's.
  mode_t user_umask() const { return user_umask_; }

 private:
  mode_t user_umask_;
  std::jthread walk_;
};

}  // namespace quillora::shell::gtk
