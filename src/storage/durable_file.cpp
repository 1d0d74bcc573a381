#include "storage/durable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <system_error>
#include <utility>

#include "storage/file_descriptor.h"

namespace quillora::storage {
namespace {

namespace fs = std::filesystem;

// The user's alone: other users on the machine may be able to enter the home folder.
constexpr mode_t private_file = 0600;
constexpr mode_t private_directory = 0700;

std::unexpected<Error> failure(std::string_view step, const fs::path& path, int error) {
  return fail(std::string(step) + " " + path.string() + ": " + std::strerror(error));
}

// Some file systems cannot sync at all; that is no reason to fail a save.
bool sync_failed(int fd) {
  return ::fsync(fd) != 0 && errno != EINVAL;
}

std::string temporary_prefix(std::string_view file_name) {
  return std::string(file_name) + ".tmp-";
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::write(fd, bytes.data(), bytes.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

// A file that is new for sure: unnamed (O_TMPFILE) where the file system has that, so a
// crash leaves nothing behind; otherwise under a fresh unique name. Either way an existing
// file or link is never opened, let alone followed or overwritten.
struct TemporaryFile {
  FileDescriptor file;
  std::optional<fs::path> name;
};

// An unnamed file is named through /proc; without it (a container, a chroot) only a named
// temporary file can be put in place.
bool can_name_unnamed_files() {
  return ::access("/proc/self/fd", X_OK) == 0;
}

Result<TemporaryFile> create_temporary(const fs::path& directory, std::string_view file_name) {
  int created = -1;
  if (can_name_unnamed_files()) {
    created = ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, private_file);
    if (created < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
      return failure("cannot create a file in", directory, errno);
  }
  std::optional<fs::path> name;
  if (created < 0) {
    std::string pattern = (directory / temporary_prefix(file_name)).string() + "XXXXXX";
    created = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (created < 0) return failure("cannot create a file in", directory, errno);
    name = fs::path(pattern);
  }
  TemporaryFile temporary{FileDescriptor(created), std::move(name)};
  // Exactly 0600 whatever the umask: the files hold a signed-in user's notes, and a
  // umask such as 0277 must not leave the owner unable to replace them next time.
  if (::fchmod(temporary.file.get(), private_file) != 0) {
    const int reason = errno;
    if (temporary.name) ::unlink(temporary.name->c_str());
    return failure("cannot make private a file in", directory, reason);
  }
  return temporary;
}

Status write_durably(int fd, const fs::path& directory, std::string_view bytes) {
  if (!write_all(fd, bytes)) return failure("cannot write a file in", directory, errno);
  // On stable storage before the rename, so a crash never leaves a renamed empty file.
  if (sync_failed(fd)) return failure("cannot flush a file in", directory, errno);
  return {};
}

// An unnamed file gets a fresh unique name of its own, made in one step that fails rather
// than replace anything, so that a rename can then put it in place.
Result<fs::path> name_temporary(int fd, const fs::path& directory, std::string_view file_name) {
  const std::string open_file = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path name = directory / (temporary_prefix(file_name) + std::to_string(::getpid()) +
                                       "-" + std::to_string(attempt));
    if (::linkat(AT_FDCWD, open_file.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
      return name;
    if (errno != EEXIST) return failure("cannot name the new file", name, errno);
  }
  return fail("cannot name the new file in " + directory.string() + ": every name is taken");
}

// Temporary files a crash left behind, which no later save would ever use. A younger one
// may be another process's, about to be renamed into place (two copies on one network
// home): it is left for a later save.
constexpr time_t stale_after_seconds = 60;

void remove_stale_temporaries(const fs::path& directory, std::string_view file_name,
                              std::string_view legacy_temporary) {
  std::error_code error;
  const time_t now = ::time(nullptr);
  for (const auto& entry : fs::directory_iterator(directory, error)) {
    const std::string name = entry.path().filename().string();
    const bool temporary = name.starts_with(temporary_prefix(file_name)) ||
                           (!legacy_temporary.empty() && name == legacy_temporary);
    struct stat status {};
    if (!temporary || ::lstat(entry.path().c_str(), &status) != 0 || S_ISLNK(status.st_mode))
      continue;
    if (now - status.st_mtime >= stale_after_seconds) fs::remove(entry.path(), error);
  }
}

// Creates the missing directories of `directory`, each exactly 0700 whatever the umask,
// as the XDG base directory rules ask; existing ones are left as they are.
Status make_directories(const fs::path& directory) {
  fs::path partial;
  for (const fs::path& part : directory) {
    partial /= part;
    if (::mkdir(partial.c_str(), private_directory) == 0) {
      // Through a descriptor opened without following links: the name is only known to
      // be the new directory while it is open.
      FileDescriptor made(::open(partial.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (!made.valid() || ::fchmod(made.get(), private_directory) != 0)
        return failure("cannot create directory", partial, errno);
      continue;
    }
    const int reason = errno;
    struct stat status {};
    if (reason != EEXIST || ::stat(partial.c_str(), &status) != 0)
      return failure("cannot create directory", partial, reason);
    if (!S_ISDIR(status.st_mode)) return failure("cannot create directory", partial, ENOTDIR);
  }
  return {};
}

// Makes the rename itself survive a power cut.
Status sync_directory(const fs::path& directory) {
  FileDescriptor dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.valid()) return failure("cannot open directory", directory, errno);
  if (sync_failed(dir.get())) return failure("cannot flush directory", directory, errno);
  return {};
}

}  // namespace

Result<Saved> save_durably(const fs::path& directory, std::string_view file_name,
                           std::string_view bytes, std::string_view legacy_temporary) {
  if (Status made = make_directories(directory); !made) return std::unexpected(made.error());
  auto temporary = create_temporary(directory, file_name);
  if (!temporary) return std::unexpected(temporary.error());
  if (Status written = write_durably(temporary->file.get(), directory, bytes); !written) {
    if (temporary->name) ::unlink(temporary->name->c_str());
    return std::unexpected(written.error());
  }
  if (!temporary->name) {
    auto named = name_temporary(temporary->file.get(), directory, file_name);
    if (!named) return std::unexpected(named.error());
    temporary->name = *named;
  }
  if (temporary->file.close() != 0) {
    ::unlink(temporary->name->c_str());
    return failure("cannot close", *temporary->name, errno);
  }
  const fs::path target = directory / file_name;
  if (::rename(temporary->name->c_str(), target.c_str()) != 0) {
    const int reason = errno;
    ::unlink(temporary->name->c_str());
    return failure("cannot rename " + temporary->name->string() + " to", target, reason);
  }
  remove_stale_temporaries(directory, file_name, legacy_temporary);
  Saved saved;
  if (Status synced = sync_directory(directory); !synced) saved.warning = synced.error().message;
  return saved;
}

}  // namespace quillora::storage
