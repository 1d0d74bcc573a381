// Folders of the user's own made private after the fact: what an older version, or a
// library under a wide umask, left readable by other users.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace quillora::storage {

struct Narrowing {
  std::size_t narrowed = 0;  // entries whose mode lost its group, other or special bits
  std::size_t failed = 0;    // entries that could not be read or narrowed
  std::optional<std::string> first_failure;
};

// Takes every permission for the group and others (and the set-id and sticky bits) from
// `root` and everything below it that this user owns, so folders end up 0700 and files
// 0600 at most; owner bits are kept as they are. Symbolic links are neither followed nor
// changed, and neither are other file systems mounted below `root`, so nothing outside
// the folder is ever touched; `root` itself must not be a link. A missing `root` is no
// failure. Safe while other processes add and remove entries: one that goes away midway
// is skipped.
Narrowing narrow_to_owner(const std::filesystem::path& root);

}  // namespace quillora::storage
