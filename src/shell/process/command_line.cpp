#include "shell/process/command_line.h"

#include <string_view>

namespace quillora::shell {

std::optional<std::string> launcher_action_argument(int argc, const char* const* argv) {
  constexpr std::string_view prefix = "--action=";
  std::optional<std::string> action;
  for (int index = 1; index < argc; ++index) {
    const char* argument = argv[index];
    if (argument == nullptr) continue;
    const std::string_view text(argument);
    if (text.starts_with(prefix)) action = std::string(text.substr(prefix.size()));
  }
  return action;
}

}  // namespace quillora::shell
