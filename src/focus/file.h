// The focus file: `focus.json` in the configuration directory.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "base/error.h"
#include "focus/focus.h"

namespace quillora::focus {

inline constexpr const char* file_name = "focus.json";

// Never fails: a missing, unreadable, non-regular or malformed file gives the default
// record and is left as it is.
Focus load(const std::filesystem::path& directory);
// A save that replaced the file. `warning` says when the directory could not be flushed
// afterwards: the new file stands, but a power cut might still bring the old one back.
struct Saved {
  std::optional<std::string> warning;
};

// Creates the directory, writes `focus.json.tmp`, flushes it to disk, renames it over
// `focus.json` and flushes the directory, so a crash leaves the old or the new file
// whole. Fails with the first failing step up to the rename, whose outcome is the save's.
// Not safe to run concurrently for the same directory: callers serialise saves.
Result<Saved> save(const std::filesystem::path& directory, const Focus& focus);

}  // namespace quillora::focus
