/*
 * Thin wrappers over mount(2): one creates a size-limited tmpfs, the other switches a mounted file
 * system between read-only and writable. A refused system call comes back as false.
 */
#include "hostile/mounts.h"

#include <sys/mount.h>

namespace quillora::hostile {

bool mount_tmpfs(const std::filesystem::path& where, const std::string& size) {
  std::filesystem::create_directories(where);
  const std::string options = "size=" + size + ",mode=0755";
  return ::mount("tmpfs", where.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

bool remount(const std::filesystem::path& where, bool read_only) {
  // MS_REMOUNT alters the existing mount, so its files stay in place.
  const unsigned long flags = MS_REMOUNT | (read_only ? MS_RDONLY : 0);
  return ::mount(nullptr, where.c_str(), nullptr, flags, nullptr) == 0;
}

}  // namespace quillora::hostile
