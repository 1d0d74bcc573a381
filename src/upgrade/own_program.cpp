#include "upgrade/own_program.h"

#include <filesystem>
#include <string_view>

namespace quillora::upgrade {

std::string own_program_path() {
  constexpr std::string_view deleted_marker = " (deleted)";
  std::error_code error;
  std::string path = std::filesystem::read_symlink("/proc/self/exe", error).string();
  if (path.ends_with(deleted_marker)) path.resize(path.size() - deleted_marker.size());
  return path;
}

}  // namespace quillora::upgrade
