#include "shell/gtk/downloads/download_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>
#include <vector>

#include "shell/gtk/downloads/download_name.h"
#include "storage/file_descriptor.h"

namespace quillora::shell::gtk {
namespace {

namespace fs = std::filesystem;
using storage::FileDescriptor;

// Another program may take the final name between the choice and the move: a few tries at
// the next free one.
constexpr int move_attempts = 8;

struct DirectoryCloser {
  void operator()(DIR* directory) const { ::closedir(directory); }
};

Error system_error(std::string_view what, const fs::path& path, int code) {
  return Error{std::string(what) + " " + path.string() + ": " + std::strerror(code)};
}

// A name that anything answers to, a dangling link included, is taken; so is one that
// cannot be looked at.
bool on_disk(int folder, const std::string& name) {
  struct stat status {};
  return ::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

// The private folder, if it is still the one made for the download and not a link.
Result<FileDescriptor> open_private_folder(const DownloadTarget& target) {
  FileDescriptor folder(
      ::open(target.private_folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder.valid())
    return std::unexpected(system_error("cannot open", target.private_folder, errno));
  struct stat status {};
  if (::fstat(folder.get(), &status) != 0)
    return std::unexpected(system_error("cannot look at", target.private_folder, errno));
  if (status.st_dev != target.device || status.st_ino != target.inode)
    return fail(target.private_folder.string() + " is no longer the folder made for the download");
  return folder;
}

// Opened without following links and without waiting on a pipe: only a regular file the
// download wrote is changed, to the permissions a program of the user's gives its files.
Status make_plain_file(int folder, const DownloadTarget& target, mode_t user_umask) {
  const fs::path path = target.destination();
  const FileDescriptor file(
      ::openat(folder, target.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!file.valid()) return std::unexpected(system_error("cannot open", path, errno));
  struct stat status {};
  if (::fstat(file.get(), &status) != 0)
    return std::unexpected(system_error("cannot look at", path, errno));
  if (!S_ISREG(status.st_mode)) return fail(path.string() + " is not a regular file");
  if (::fchmod(file.get(), 0666 & ~user_umask) != 0)
    return std::unexpected(system_error("cannot make plain", path, errno));
  return {};
}

// Renames without replacing. Where the file system cannot rename that way, a hard link does
// the same (it fails on an existing name), and the private name goes.
int rename_no_replace(int from_folder, const std::string& from, int to_folder,
                      const std::string& to) {
  if (::renameat2(from_folder, from.c_str(), to_folder, to.c_str(), RENAME_NOREPLACE) == 0)
    return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (::linkat(from_folder, from.c_str(), to_folder, to.c_str(), 0) != 0) return errno;
  ::unlinkat(from_folder, from.c_str(), 0);
  return 0;
}

// The names in an open folder, "." and ".." left out.
Result<std::vector<std::string>> list_names(int folder, const fs::path& path) {
  FileDescriptor readable(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!readable.valid()) return std::unexpected(system_error("cannot list", path, errno));
  const std::unique_ptr<DIR, DirectoryCloser> listing(::fdopendir(readable.get()));
  if (!listing) return std::unexpected(system_error("cannot list", path, errno));
  readable.release();
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(listing.get())) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  return names;
}

}  // namespace

Result<fs::path> download_folder(mode_t user_umask) {
  const char* special = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  fs::path folder =
      special != nullptr ? fs::path(special) : fs::path(g_get_home_dir()) / "Downloads";
  if (!folder.is_absolute()) return fail("no absolute download folder");
  std::error_code error;
  if (fs::is_directory(folder, error)) return folder;
  if (fs::symlink_status(folder, error).type() != fs::file_type::not_found)
    return fail(folder.string() + " is not a folder");
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0 ||
      ::chmod(folder.c_str(), 0777 & ~user_umask) != 0)
    return std::unexpected(system_error("cannot make", folder, errno));
  return folder;
}

Result<DownloadTarget> make_download_target(const fs::path& folder, std::string_view suggested) {
  std::string made = (folder / (std::string(private_folder_prefix) + "XXXXXX")).string();
  // mkdtemp makes it 0700 and fails rather than use anything that is there.
  if (::mkdtemp(made.data()) == nullptr)
    return std::unexpected(system_error("cannot make a private folder in", folder, errno));
  struct stat status {};
  if (::lstat(made.c_str(), &status) != 0)
    return std::unexpected(system_error("cannot look at", made, errno));
  return DownloadTarget{.folder = folder,
                        .private_folder = made,
                        .name = safe_download_name(suggested),
                        .device = status.st_dev,
                        .inode = status.st_ino};
}

Result<fs::path> move_into_place(const DownloadTarget& target, mode_t user_umask) {
  auto private_folder = open_private_folder(target);
  if (!private_folder) return std::unexpected(private_folder.error());
  if (auto plain = make_plain_file(private_folder->get(), target, user_umask); !plain)
    return std::unexpected(plain.error());
  const FileDescriptor folder(::open(target.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid()) return std::unexpected(system_error("cannot open", target.folder, errno));
  const auto taken = [&](const std::string& name) { return on_disk(folder.get(), name); };
  for (int attempt = 0; attempt < move_attempts; ++attempt) {
    const auto name = free_download_name(target.name, taken);
    if (!name) break;
    const int failed = rename_no_replace(private_folder->get(), target.name, folder.get(), *name);
    if (failed == 0) return target.folder / *name;
    if (failed != EEXIST)
      return std::unexpected(system_error("cannot move", target.destination(), failed));
  }
  return fail("no free name for " + target.name + " in " + target.folder.string());
}

Status remove_private_folder(const DownloadTarget& target) {
  struct stat status {};
  if (::lstat(target.private_folder.c_str(), &status) != 0 && errno == ENOENT) return {};
  auto private_folder = open_private_folder(target);
  if (!private_folder) return std::unexpected(private_folder.error());
  const int at = private_folder->get();
  auto names = list_names(at, target.private_folder);
  if (!names) return std::unexpected(names.error());
  for (const std::string& name : *names) {
    // A link goes itself, never what it names; a folder (the engine makes none) only when
    // empty.
    if (::unlinkat(at, name.c_str(), 0) == 0 || errno == ENOENT) continue;
    if (errno == EISDIR && ::unlinkat(at, name.c_str(), AT_REMOVEDIR) == 0) continue;
    return std::unexpected(system_error("cannot remove", target.private_folder / name, errno));
  }
  if (::rmdir(target.private_folder.c_str()) != 0 && errno != ENOENT)
    return std::unexpected(system_error("cannot remove", target.private_folder, errno));
  return {};
}

}  // namespace quillora::shell::gtk
