// Reading a small file whole, and telling a file that is not there from one that is there
// but gives nothing: only the first may quietly mean "nothing saved yet".
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace quillora::storage {

struct FileRead {
  enum class Outcome {
    read,        // `content` is the whole file
    missing,     // no file by that name
    unreadable,  // there, but reading failed (a network home at login, too many open files)
    rejected,    // there, but not something to read: too large, or not a regular file
  };
  Outcome outcome = Outcome::missing;
  std::string content;
  std::string reason;  // for unreadable and rejected: why, for the user
};

// The whole content of a regular file of at most `max_size` bytes. A FIFO never blocks the
// caller, and a larger file is not read at all.
FileRead read_small_file(const std::filesystem::path& path, std::size_t max_size);

}  // namespace quillora::storage
