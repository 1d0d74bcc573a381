#include "focus/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "focus/json.h"

namespace quillora::focus {
namespace {

namespace fs = std::filesystem;

// Owns one open file descriptor.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes now so that a failing close can be reported.
  int close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

std::unexpected<Error> failure(std::string_view step, const fs::path& path, int error) {
  return fail(std::string(step) + " " + path.string() + ": " + std::strerror(error));
}

// Some file systems cannot sync at all; that is no reason to fail a save.
bool sync_failed(int fd) {
  return ::fsync(fd) != 0 && errno != EINVAL;
}

// The whole content of a regular file, or nothing.
std::optional<std::string> read_regular_file(const fs::path& path) {
  // Non-blocking so that a FIFO in the file's place cannot hang the caller.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!file.valid()) return std::nullopt;
  struct stat status {};
  if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  std::string content;
  char buffer[16384];
  for (;;) {
    const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
    if (count == 0) return content;
    if (count < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    content.append(buffer, static_cast<std::size_t>(count));
  }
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

Status write_durably(const fs::path& path, std::string_view bytes) {
  FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!file.valid()) return failure("cannot create", path, errno);
  if (!write_all(file.get(), bytes)) return failure("cannot write", path, errno);
  // On stable storage before the rename, so a crash never leaves a renamed empty file.
  if (sync_failed(file.get())) return failure("cannot flush", path, errno);
  if (file.close() != 0) return failure("cannot close", path, errno);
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

Focus load(const fs::path& directory) {
  const std::optional<std::string> text = read_regular_file(directory / file_name);
  if (!text) return Focus{};
  return parse_focus_json(*text).value_or(Focus{});
}

Result<Saved> save(const fs::path& directory, const Focus& focus) {
  std::error_code error;
  // Creates missing directories with 0777, narrowed by the umask.
  fs::create_directories(directory, error);
  if (error) return fail("cannot create directory " + directory.string() + ": " + error.message());

  const fs::path target = directory / file_name;
  fs::path temporary = target;
  temporary.replace_extension("json.tmp");

  if (Status written = write_durably(temporary, to_file_json(focus)); !written)
    return std::unexpected(written.error());
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    return failure("cannot rename " + temporary.string() + " to", target, errno);
  }
  Saved saved;
  if (Status synced = sync_directory(directory); !synced) saved.warning = synced.error().message;
  return saved;
}

}  // namespace quillora::focus
