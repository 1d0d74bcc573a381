#include "storage/kept_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace quillora::storage {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kept_marker = ".unreadable-";

// A second name for the file, or the file moved to it; either way nothing at `to` is
// replaced. Returns the errno of the failure, 0 on success.
int place_at(const fs::path& from, const fs::path& to) {
  if (::link(from.c_str(), to.c_str()) == 0) return 0;
  // Folders, and file systems without hard links: the file moves instead.
  if (errno != EPERM && errno != EXDEV && errno != ENOSYS && errno != EMLINK) return errno;
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  return errno;
}

std::vector<fs::path> kept_copies_of(const fs::path& directory, std::string_view file_name) {
  const std::string prefix = std::string(file_name) + std::string(kept_marker);
  std::vector<fs::path> copies;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(directory, error))
    if (entry.path().filename().string().starts_with(prefix)) copies.push_back(entry.path());
  return copies;
}

// The copy just made always stays, whatever the others' names say: names of an earlier
// run in local time, or made while the clock was ahead, can sort after it.
void remove_older_copies(const fs::path& directory, std::string_view file_name,
                         const fs::path& just_made) {
  std::vector<fs::path> others = kept_copies_of(directory, file_name);
  std::erase(others, just_made);
  if (others.size() < kept_copies) return;
  // The names carry the time, so they sort oldest first.
  std::sort(others.begin(), others.end());
  std::error_code error;
  for (std::size_t index = 0; index + kept_copies <= others.size(); ++index)
    fs::remove(others[index], error);  // a folder that is not empty stays
}

}  // namespace

std::optional<fs::path> kept_already(const fs::path& directory, std::string_view file_name) {
  struct stat file {};
  if (::lstat((directory / file_name).c_str(), &file) != 0) return std::nullopt;
  for (const fs::path& copy : kept_copies_of(directory, file_name)) {
    struct stat kept {};
    if (::lstat(copy.c_str(), &kept) == 0 && kept.st_dev == file.st_dev &&
        kept.st_ino == file.st_ino)
      return copy;
  }
  return std::nullopt;
}

std::string kept_name(std::string_view file_name, std::chrono::system_clock::time_point when) {
  const time_t seconds = std::chrono::system_clock::to_time_t(when);
  // In UTC: local time repeats an hour every autumn and moves with the time zone, and the
  // names are what orders the copies.
  struct tm utc {};
  ::gmtime_r(&seconds, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%SZ", &utc);
  return std::string(file_name) + std::string(kept_marker) + stamp;
}

Result<std::optional<fs::path>> keep_file(const fs::path& directory, std::string_view file_name,
                                          std::string_view kept) {
  const fs::path original = directory / file_name;
  // Kept by a run that ended before its save replaced the file: keeping it again would
  // only push an older, different copy out.
  if (auto kept_before = kept_already(directory, file_name)) return kept_before;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path target =
        directory / (std::string(kept) + (attempt == 0 ? "" : "-" + std::to_string(attempt)));
    const int error = place_at(original, target);
    if (error == 0) {
      remove_older_copies(directory, file_name, target);
      // Only a copy that is there is reported as kept.
      struct stat kept {};
      if (::lstat(target.c_str(), &kept) != 0)
        return fail("cannot keep " + original.string() + ": " + target.string() +
                    " is gone as soon as it was made: " + std::strerror(errno));
      return target;
    }
    if (error == ENOENT) return std::nullopt;
    if (error != EEXIST)
      return fail("cannot keep " + original.string() + " as " + target.string() + ": " +
                  std::strerror(error));
  }
  return fail("cannot keep " + original.string() + ": every name is taken");
}

}  // namespace quillora::storage
