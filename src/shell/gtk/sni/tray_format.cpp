#include "shell/gtk/sni/tray_format.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "text/ascii.h"

namespace quillora::shell::gtk {

Result<std::vector<std::uint8_t>> argb32_network_order(const Image& image) {
  const std::uint64_t pixels = std::uint64_t{image.width} * image.height;
  if (pixels == 0) return fail("the icon has no pixels");
  if (image.rgba.size() != pixels * 4) {
    return fail("the icon's pixel data does not match its size of " + std::to_string(image.width) +
                "x" + std::to_string(image.height));
  }
  std::vector<std::uint8_t> argb(image.rgba.size());
  for (std::size_t at = 0; at < image.rgba.size(); at += 4) {
    argb[at] = image.rgba[at + 3];
    argb[at + 1] = image.rgba[at];
    argb[at + 2] = image.rgba[at + 1];
    argb[at + 3] = image.rgba[at + 2];
  }
  return argb;
}

namespace {

// Accelerator modifiers and the dbusmenu modifier each stands for on Linux, where
// "CmdOrCtrl" means Control and the Command key is the Super key.
std::optional<std::string_view> modifier_name(std::string_view part) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> modifiers{{
      {"cmdorctrl", "Control"},
      {"commandorcontrol", "Control"},
      {"ctrl", "Control"},
      {"control", "Control"},
      {"cmd", "Super"},
      {"command", "Super"},
      {"super", "Super"},
      {"meta", "Super"},
      {"alt", "Alt"},
      {"option", "Alt"},
      {"altgr", "Alt"},
      {"shift", "Shift"},
  }};
  const std::string lower = text::ascii_lowercase(part);
  for (const auto& [accelerator, dbusmenu] : modifiers) {
    if (lower == accelerator) return dbusmenu;
  }
  return std::nullopt;
}

// Keys are written as GDK key names, which is how dbusmenu hosts read them back.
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
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 17> named{{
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
  }};
  for (const auto& [accelerator, gdk] : named) {
    if (lower == accelerator) return std::string(gdk);
  }
  if (lower == "esc") return "Escape";
  return std::nullopt;
}

}  // namespace

Result<std::vector<std::string>> dbusmenu_shortcut(std::string_view accelerator) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t plus = accelerator.find('+', start);
    parts.push_back(accelerator.substr(start, plus - start));
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }
  const auto refuse = [&](std::string why) {
    return fail("accelerator \"" + std::string(accelerator) + "\": " + std::move(why));
  };

  std::vector<std::string> shortcut;
  for (std::size_t index = 0; index + 1 < parts.size(); ++index) {
    const auto modifier = modifier_name(parts[index]);
    if (!modifier) return refuse("unknown modifier \"" + std::string(parts[index]) + "\"");
    if (std::ranges::find(shortcut, *modifier) != shortcut.end()) {
      return refuse("modifier \"" + std::string(*modifier) + "\" given twice");
    }
    shortcut.emplace_back(*modifier);
  }
  const auto key = key_name(parts.back());
  if (!key) {
    return parts.back().empty() ? refuse("no key")
                                : refuse("unknown key \"" + std::string(parts.back()) + "\"");
  }
  shortcut.push_back(*key);
  return shortcut;
}

std::string escape_mnemonics(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    escaped += c;
    if (c == '_') escaped += '_';
  }
  return escaped;
}

std::string escape_markup(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

TooltipText split_tooltip(std::string_view text) {
  const std::size_t line_feed = text.find('\n');
  if (line_feed == std::string_view::npos) return {std::string(text), {}};
  return {std::string(text.substr(0, line_feed)), std::string(text.substr(line_feed + 1))};
}

}  // namespace quillora::shell::gtk
