#include "storage/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "storage/file_descriptor.h"

namespace quillora::storage {
namespace {

FileRead outcome(FileRead::Outcome outcome, std::string content = {}, std::string reason = {}) {
  return {.outcome = outcome, .content = std::move(content), .reason = std::move(reason)};
}

FileRead unreadable(int error) {
  return outcome(FileRead::Outcome::unreadable, {}, std::strerror(error));
}

FileRead rejected(std::string reason) {
  return outcome(FileRead::Outcome::rejected, {}, std::move(reason));
}

std::string too_large(std::size_t max_size) {
  return "it is larger than " + std::to_string(max_size / 1024) + " KiB";
}

}  // namespace

FileRead read_small_file(const std::filesystem::path& path, std::size_t max_size) {
  // Non-blocking so that a FIFO in the file's place cannot hang the caller.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!file.valid()) {
    // A folder on the way that is a plain file is as good as no file.
    if (errno == ENOENT || errno == ENOTDIR) return outcome(FileRead::Outcome::missing);
    return unreadable(errno);
  }
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) return unreadable(errno);
  if (!S_ISREG(status.st_mode)) return rejected("it is not a regular file");
  if (status.st_size > static_cast<off_t>(max_size)) return rejected(too_large(max_size));
  std::string content;
  char buffer[16384];
  for (;;) {
    const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
    if (count == 0) return outcome(FileRead::Outcome::read, std::move(content));
    if (count < 0) {
      if (errno == EINTR) continue;
      return unreadable(errno);
    }
    content.append(buffer, static_cast<std::size_t>(count));
    // It grew while being read.
    if (content.size() > max_size) return rejected(too_large(max_size));
  }
}

}  // namespace quillora::storage
