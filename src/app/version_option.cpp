#include "app/version_option.h"

#include <string_view>

#include "app/packaged_config.h"

namespace quillora {

std::optional<std::string> version_option(int argc, const char* const* argv) {
  for (int index = 1; index < argc; ++index) {
    if (std::string_view(argv[index]) == "--version") {
      const shell::Identity identity = app_identity();
      return identity.package_name + " " + identity.version;
    }
  }
  return std::nullopt;
}

}  // namespace quillora
