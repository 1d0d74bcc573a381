#include "app/config_dir.h"

#include <system_error>

namespace quillora {

std::filesystem::path config_dir(const shell::App& app) {
  if (auto directory = app.app_config_dir()) return *std::move(directory);
  std::error_code error;
  std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
  if (error) temporary = "/tmp";
  return temporary / "quillora-desktop";
}

}  // namespace quillora
