// Small files that a crash never leaves half-written: replaced in one rename after the new
// content is on stable storage.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace quillora::storage {

// A save that replaced the file. `warning` says when the directory could not be flushed
// afterwards: the new file stands, but a power cut might still bring the old one back.
struct Saved {
  std::optional<std::string> warning;
};

// Creates the directory, writes a new file (unnamed until it is complete where the file
// system allows, never at an existing path), flushes it to disk, renames it over
// `file_name` and flushes the directory, so a crash leaves the old or the new file whole
// and no temporary file behind. Temporary files a crash left are removed once they are a
// minute old (`legacy_temporary`, when given, names one an older version may have left),
// so another process saving the same file at the same time never loses its own. Missing
// directories are made 0700 and the file 0600 whatever the umask, so only the user can
// read what is saved. Fails with the first failing step up to the rename, whose outcome is
// the save's. Two processes may save into one folder at once: the later rename wins.
Result<Saved> save_durably(const std::filesystem::path& directory, std::string_view file_name,
                           std::string_view bytes, std::string_view legacy_temporary = {});

}  // namespace quillora::storage
