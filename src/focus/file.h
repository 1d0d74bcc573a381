// The focus file: `focus.json` in the configuration directory.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "base/error.h"
#include "focus/focus.h"
#include "storage/durable_file.h"

namespace quillora::focus {

inline constexpr const char* file_name = "focus.json";
// A file larger than this is not a focus file; it is not even read.
inline constexpr std::size_t max_file_size = 1024 * 1024;

// Never fails: a missing, unreadable, non-regular, oversized or malformed file gives the
// default record and is left as it is.
Focus load(const std::filesystem::path& directory);
using Saved = storage::Saved;

// Creates the directory, writes a new file (unnamed until it is complete where the file
// system allows, never at an existing path), flushes it to disk, renames it over
// `focus.json` and flushes the directory, so a crash leaves the old or the new file
// whole and no temporary file behind. Fails with the first failing step up to the rename,
// whose outcome is the save's. Not safe to run concurrently for the same directory:
// callers serialise saves.
Result<Saved> save(const std::filesystem::path& directory, const Focus& focus);

}  // namespace quillora::focus
