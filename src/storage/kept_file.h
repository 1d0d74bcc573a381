// A file the program could not use, kept beside it under a name that says what it is and
// since when, before anything replaces it: what the user had is never lost on a guess.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace quillora::storage {

// The kept copies of one file that stay; older ones are removed.
inline constexpr std::size_t kept_copies = 3;

// "focus.json.unreadable-20261216-101500Z", in UTC. Copies kept by earlier versions have
// the same name in local time, without the "Z".
std::string kept_name(std::string_view file_name, std::chrono::system_clock::time_point when);

// The kept copy that is `directory/file_name` itself, if any: one kept by a run that ended
// before its save replaced the file.
std::optional<std::filesystem::path> kept_already(const std::filesystem::path& directory,
                                                  std::string_view file_name);

// Gives `directory/file_name` the name `kept` (or `kept-1`, `kept-2`… when that is taken),
// never replacing anything (or gives the copy kept already), then removes all but the newest
// `kept_copies` kept copies of the file, the one just made always among them. The file keeps its
// own name too where the file system allows a second name, so it is never missing while a save
// replaces it. Returns where it is kept, or nothing when there is no file by that name (any more).
Result<std::optional<std::filesystem::path>> keep_file(const std::filesystem::path& directory,
                                                       std::string_view file_name,
                                                       std::string_view kept);

}  // namespace quillora::storage
