#include "shell/gtk/command_line.h"

#include <string_view>

namespace quillora::shell::gtk {

std::optional<std::string> launcher_action_argument(std::span<const char* const> arguments) {
  constexpr std::string_view prefix = "--action=";
  std::optional<std::string> action;
  for (const char* argument : arguments) {
    if (argument == nullptr) continue;
    const std::string_view text(argument);
    if (text.starts_with(prefix)) action = std::string(text.substr(prefix.size()));
  }
  return action;
}

}  // namespace quillora::shell::gtk
