// Small files that a crash never leaves half-written: read whole or not at all, and
// replaced in one rename after the new content is on stable storage.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace quillora::storage {

// The whole content of a regular file of at most `max_size` bytes, or nothing: a missing,
// unreadable or non-regular file (a FIFO never blocks the caller), or a larger one, which
// is not read at all.
std::optional<std::string> read_small_file(const std::filesystem::path& path, std::size_t max_size);

// A save that replaced the file. `warning` says when the directory could not be flushed
// afterwards: the new file stands, but a power cut might still bring the old one back.
struct Saved {
  std::optional<std::string> warning;
};

// Creates the directory, writes a new file (unnamed until it is complete where the file
// system allows, never at an existing path), flushes it to disk, renames it over
// `file_name` and flushes the directory, so a crash leaves the old or the new file whole
// and no temporary file behind (`legacy_temporary`, when given, names one an older
// version may have left). Missing directories are made 0700 and the file 0600 whatever
// the umask, so only the user can read what is saved. Fails with the first failing step
// up to the rename, whose outcome is the save's. Not safe to run concurrently for the
// same file: callers serialise saves.
Result<Saved> save_durably(const std::filesystem::path& directory, std::string_view file_name,
                           std::string_view bytes, std::string_view legacy_temporary = {});

}  // namespace quillora::storage
