// The focus file: `focus.json` in the configuration directory.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "focus/focus.h"
#include "focus/service.h"
#include "storage/durable_file.h"
#include "storage/file_writer.h"

namespace quillora::focus {

inline constexpr const char* file_name = "focus.json";
// A larger file is not a focus file; it is not even read.
inline constexpr std::size_t max_file_size = 1024 * 1024;

// What start-up found.
struct Loaded {
  Focus focus;
  // Set when a file is there but gives no record: why, in words for the user. It is the
  // user's, not this program's to replace: it is kept aside before the first save.
  std::optional<std::string> unreadable;
};

// How a file that is there but cannot be read is tried again: a network home may answer
// a moment later.
struct ReadAgain {
  std::vector<std::chrono::milliseconds> waits = {std::chrono::milliseconds(250),
                                                  std::chrono::milliseconds(500),
                                                  std::chrono::seconds(1), std::chrono::seconds(2)};
  std::function<void(std::chrono::milliseconds)> sleep;  // the thread's sleep when empty
};

// Only a missing file gives the default record silently. A file that cannot be read (after
// `again`), is too large, is not a regular file or is not a record this version reads
// gives the default record with the reason, and is left as it is.
Loaded load(const std::filesystem::path& directory, const ReadAgain& again = {});
using Saved = storage::Saved;

// Writes the record durably (see storage::save_durably).
Result<Saved> save(const std::filesystem::path& directory, const Focus& focus);

// The file's content for the writer; the copy's sequence number is its version.
storage::FileContent file_content(const Copy& copy);

}  // namespace quillora::focus
