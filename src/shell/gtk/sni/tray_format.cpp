#include "shell/gtk/sni/tray_format.h"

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

std::vector<std::string> dbusmenu_shortcut(const Accelerator& accelerator) {
  std::vector<std::string> shortcut;
  for (const Modifier modifier : accelerator.modifiers)
    shortcut.emplace_back(modifier_name(modifier));
  shortcut.push_back(accelerator.key);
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
