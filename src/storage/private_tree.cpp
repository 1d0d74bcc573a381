#include "storage/private_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "storage/file_descriptor.h"

namespace quillora::storage {
namespace {

namespace fs = std::filesystem;

constexpr mode_t owner_bits = 0700;
// Far deeper than any folder the app or WebKit makes; keeps a pathological tree from
// using up descriptors, one of which stays open per level.
constexpr int max_depth = 64;

struct DirectoryCloser {
  void operator()(DIR* directory) const { ::closedir(directory); }
};

bool needs_narrowing(const struct stat& status) {
  return (status.st_mode & 07777 & ~owner_bits) != 0;
}

// A vanished entry, or one swapped for a link or another kind meanwhile, is no failure:
// whoever swapped it owns what is there now.
bool swapped_meanwhile(int error) {
  return error == ENOENT || error == ELOOP || error == ENOTDIR;
}

class Walk {
 public:
  Narrowing result;

  void root(const fs::path& path) {
    // O_PATH with O_NOFOLLOW opens a link itself, never its target, and needs no
    // permission on the entry, so the status and the change below are of one inode.
    FileDescriptor entry(::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!entry.valid()) {
      if (errno != ENOENT) failure(path, errno);
      return;
    }
    struct stat status {};
    if (::fstat(entry.get(), &status) != 0) return failure(path, errno);
    if (S_ISLNK(status.st_mode)) return failure(path, ELOOP);
    device_ = status.st_dev;
    visit(entry.get(), status, path, 0);
  }

 private:
  void failure(const fs::path& path, int error) {
    ++result.failed;
    if (!result.first_failure)
      result.first_failure = "cannot make " + path.string() + " private: " + std::strerror(error);
  }

  // `entry` is an O_PATH descriptor of a file or folder that is not a link.
  void visit(int entry, const struct stat& status, const fs::path& path, int depth) {
    // Another user's entry, or another file system mounted here, is not the app's to change.
    if (status.st_uid != owner_ || status.st_dev != device_) return;
    if (needs_narrowing(status)) {
      // An O_PATH descriptor cannot be given to fchmod; its /proc name reaches the very
      // inode that was opened, whatever happened to the path since.
      const std::string open_entry = "/proc/self/fd/" + std::to_string(entry);
      if (::chmod(open_entry.c_str(), status.st_mode & owner_bits) == 0)
        ++result.narrowed;
      else
        failure(path, errno);
    }
    if (S_ISDIR(status.st_mode)) list(entry, path, depth);
  }

  void list(int entry, const fs::path& path, int depth) {
    if (depth >= max_depth) return failure(path, ELOOP);
    FileDescriptor readable(::openat(entry, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!readable.valid()) return failure(path, errno);
    const std::unique_ptr<DIR, DirectoryCloser> directory(::fdopendir(readable.get()));
    if (!directory) return failure(path, errno);
    readable.release();
    const int at = ::dirfd(directory.get());
    while (const dirent* child = ::readdir(directory.get())) {
      const std::string_view name = child->d_name;
      if (name == "." || name == "..") continue;
      // A cheap look first: most entries are private already and no folders.
      struct stat status {};
      if (::fstatat(at, child->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        if (!swapped_meanwhile(errno)) failure(path / name, errno);
        continue;
      }
      if (S_ISLNK(status.st_mode)) continue;
      if (!S_ISDIR(status.st_mode) && !needs_narrowing(status)) continue;
      FileDescriptor opened(::openat(at, child->d_name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
      if (!opened.valid() || ::fstat(opened.get(), &status) != 0) {
        if (!swapped_meanwhile(errno)) failure(path / name, errno);
        continue;
      }
      if (S_ISLNK(status.st_mode)) continue;
      visit(opened.get(), status, path / name, depth + 1);
    }
  }

  uid_t owner_ = ::geteuid();
  dev_t device_ = 0;
};

}  // namespace

Narrowing narrow_to_owner(const fs::path& root) {
  Walk walk;
  walk.root(root);
  return walk.result;
}

}  // namespace quillora::storage
