#include "shell/input/accelerator.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <utility>

#include "text/ascii.h"

namespace quillora::shell {
namespace {

std::optional<Modifier> modifier_of(std::string_view part) {
  static constexpr std::array<std::pair<std::string_view, Modifier>, 12> modifiers{{
      {"cmdorctrl", Modifier::control},
      {"commandorcontrol", Modifier::control},
      {"ctrl", Modifier::control},
      {"control", Modifier::control},
      {"cmd", Modifier::super},
      {"command", Modifier::super},
      {"super", Modifier::super},
      {"meta", Modifier::super},
      {"alt", Modifier::alt},
      {"option", Modifier::alt},
      {"altgr", Modifier::alt},
      {"shift", Modifier::shift},
  }};
  const std::string lower = text::ascii_lowercase(part);
  for (const auto& [written, modifier] : modifiers) {
    if (lower == written) return modifier;
  }
  return std::nullopt;
}

// Keys are named as X names them, which is how GDK and dbusmenu hosts read them.
std::optional<std::string> key_name(std::string_view part) {
  if (part.size() == 1 && std::isalnum(static_cast<unsigned char>(part[0]))) {
    return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(part[0]))));
  }
  const std::string lower = text::ascii_lowercase(part);
  if (lower.size() >= 2 && lower.size() <= 3 && lower[0] == 'f' &&
      std::all_of(lower.begin() + 1, lower.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    const int number = std::stoi(lower.substr(1));
    if (number >= 1 && number <= 24 && lower[1] != '0') return "F" + std::to_string(number);
    return std::nullopt;
  }
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 18> named{{
      {"plus", "plus"},
      {"space", "space"},
      {"tab", "Tab"},
      {"backspace", "BackSpace"},
      {"delete", "Delete"},
      {"insert", "Insert"},
      {"return", "Return"},
      {"enter", "Return"},
      {"up", "Up"},
      {"down", "Down"},
      {"left", "Left"},
      {"right", "Right"},
      {"home", "Home"},
      {"end", "End"},
      {"pageup", "Page_Up"},
      {"pagedown", "Page_Down"},
      {"escape", "Escape"},
      {"esc", "Escape"},
  }};
  for (const auto& [written, name] : named) {
    if (lower == written) return std::string(name);
  }
  return std::nullopt;
}

}  // namespace

Result<Accelerator> parse_accelerator(std::string_view text) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t plus = text.find('+', start);
    parts.push_back(text.substr(start, plus - start));
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }
  const auto refuse = [&](std::string why) {
    return fail("accelerator \"" + std::string(text) + "\": " + std::move(why));
  };

  Accelerator accelerator;
  for (std::size_t index = 0; index + 1 < parts.size(); ++index) {
    const auto modifier = modifier_of(parts[index]);
    if (!modifier) return refuse("unknown modifier \"" + std::string(parts[index]) + "\"");
    if (std::ranges::find(accelerator.modifiers, *modifier) != accelerator.modifiers.end()) {
      return refuse("modifier \"" + std::string(modifier_name(*modifier)) + "\" given twice");
    }
    accelerator.modifiers.push_back(*modifier);
  }
  auto key = key_name(parts.back());
  if (!key) {
    return parts.back().empty() ? refuse("no key")
                                : refuse("unknown key \"" + std::string(parts.back()) + "\"");
  }
  accelerator.key = std::move(*key);
  return accelerator;
}

std::string_view modifier_name(Modifier modifier) {
  switch (modifier) {
    case Modifier::control:
      return "Control";
    case Modifier::alt:
      return "Alt";
    case Modifier::shift:
      return "Shift";
    case Modifier::super:
      return "Super";
  }
  return "";
}

}  // namespace quillora::shell
