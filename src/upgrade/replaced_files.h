// Whether the files this process runs are still the ones on disk. A package upgrade
// replaces a library or a program by renaming a new file over it: the running process
// keeps the old one, and a helper it starts later (the web engine's web process) comes
// from the new one and may not speak to it. Pure: the caller reads /proc and the disk.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillora::upgrade {

struct FileId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FileId&, const FileId&) = default;
};

// One file the process has mapped, as /proc/PID/maps lists it.
struct MappedFile {
  std::string path;
  FileId id;
  // The kernel's " (deleted)": the file was unlinked, its name now names another or none.
  bool deleted = false;
  friend bool operator==(const MappedFile&, const MappedFile&) = default;
};

// The distinct files in the text of /proc/PID/maps, in order of first mapping; anonymous
// and special mappings ([heap], [stack]…) are left out, as are lines that do not parse.
std::vector<MappedFile> mapped_files(std::string_view maps);

// What a path names now; nothing when it cannot be looked at (missing, unreadable).
struct FileStatus {
  FileId id;
  bool executable = false;  // a regular file this process may execute
};
using LookUp = std::function<std::optional<FileStatus>(const std::string& path)>;

// Why the mapped files whose names contain one of `watched` are not those on disk: one
// unlinked, or another file (on the same device) at its name. Nothing when they are. A
// name that cannot be looked at is no news: it proves nothing, and the engine's files
// are checked again before each start of a helper.
std::optional<std::string> replaced_mapping(const std::vector<MappedFile>& mapped,
                                            const std::vector<std::string_view>& watched,
                                            const LookUp& look_up);

// Why the program at `path`, which was `at_start` when this process began, cannot be
// started as it was: it is missing, not executable, or another file. Nothing when it can.
std::optional<std::string> replaced_program(const std::string& path, const FileId& at_start,
                                            const LookUp& look_up);

}  // namespace quillora::upgrade
