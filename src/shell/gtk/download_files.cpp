#include "shell/gtk/download_files.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "shell/gtk/download_name.h"

namespace quillora::shell::gtk {
namespace {

namespace fs = std::filesystem;

// A name that anything answers to, a dangling link included, is taken.
bool on_disk(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() != fs::file_type::not_found;
}

Error system_error(std::string_view what, const fs::path& path, int code) {
  return Error{std::string(what) + " " + path.string() + ": " + std::strerror(code)};
}

// Rename without replacing. Where the file system cannot rename that way, a hard link
// does the same (it fails on an existing name), and the partial name goes.
int rename_no_replace(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

Status make_plain_file(const fs::path& path, mode_t user_umask) {
  // Opened without following links: only the file the download wrote is changed.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::unexpected(system_error("cannot open", path, errno));
  struct stat status {};
  int failed = ::fstat(fd, &status) != 0 ? errno : 0;
  if (failed == 0 && !S_ISREG(status.st_mode)) failed = EINVAL;
  if (failed == 0 && ::fchmod(fd, 0666 & ~user_umask) != 0) failed = errno;
  ::close(fd);
  if (failed != 0) return std::unexpected(system_error("cannot make plain", path, failed));
  return {};
}

}  // namespace

Result<fs::path> download_folder(mode_t user_umask) {
  const char* special = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  fs::path folder =
      special != nullptr ? fs::path(special) : fs::path(g_get_home_dir()) / "Downloads";
  if (!folder.is_absolute()) return fail("no absolute download folder");
  std::error_code error;
  if (fs::is_directory(folder, error)) return folder;
  if (on_disk(folder)) return fail(folder.string() + " is not a folder");
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0 ||
      ::chmod(folder.c_str(), 0777 & ~user_umask) != 0)
    return std::unexpected(system_error("cannot make", folder, errno));
  return folder;
}

Result<DownloadTarget> choose_download_target(
    const fs::path& folder, std::string_view suggested,
    const std::function<bool(const std::string&)>& reserved) {
  const auto name =
      free_download_name(safe_download_name(suggested), [&](const std::string& candidate) {
        return reserved(candidate) || on_disk(folder / candidate) ||
               on_disk(folder / partial_download_name(candidate));
      });
  if (!name)
    return fail("no free name for " + safe_download_name(suggested) + " in " + folder.string());
  return DownloadTarget{.partial = folder / partial_download_name(*name), .name = *name};
}

Result<fs::path> move_into_place(const DownloadTarget& target, mode_t user_umask) {
  if (auto plain = make_plain_file(target.partial, user_umask); !plain)
    return std::unexpected(plain.error());
  const fs::path folder = target.partial.parent_path();
  std::string name = target.name;
  // Another program may take the name between the choice and this; a few tries at the next
  // free one.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const int failed = rename_no_replace(target.partial, folder / name);
    if (failed == 0) return folder / name;
    if (failed != EEXIST)
      return std::unexpected(system_error("cannot rename", target.partial, failed));
    const auto next = free_download_name(
        target.name, [&](const std::string& candidate) { return on_disk(folder / candidate); });
    if (!next) break;
    name = *next;
  }
  return fail("no free name for " + target.name + " in " + folder.string());
}

}  // namespace quillora::shell::gtk
