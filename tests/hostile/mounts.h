// Small file systems for the hostile-environment tests.
#pragma once

#include <filesystem>
#include <string>

namespace quillora::hostile {

// Set by main: the tests run in a private mount namespace and may mount.
inline bool can_mount = false;

// Mounts a tmpfs of `size` (e.g. "64k") at `where`, which is created.
bool mount_tmpfs(const std::filesystem::path& where, const std::string& size);
// Remounts the file system at `where` read-only or read-write.
bool remount(const std::filesystem::path& where, bool read_only);

}  // namespace quillora::hostile
