#include "shell/gtk/downloads/download_name.h"

#include <glib.h>
#include <unicode/uchar.h>

#include <utility>

#include "shell/gtk/glib/glib_handles.h"

namespace quillora::shell::gtk {
namespace {

constexpr std::string_view fallback_name = "download";
// An extension longer than this is part of the name, not something to keep when cutting.
constexpr std::size_t longest_extension = 16;

bool has(gunichar c, UProperty property) {
  return u_hasBinaryProperty(static_cast<UChar32>(c), property) != 0;
}

// Drawn as nothing, or as an empty cell, without being white space: invisible formatting
// (bidirectional overrides, zero-width characters, which can make "exe.pdf" show as
// something else), the rest of the default-ignorable set (Hangul fillers, combining
// grapheme joiner, tags...), and the blank braille pattern and musical null notehead,
// drawn as empty cells.
bool draws_blank(gunichar c) {
  constexpr gunichar braille_pattern_blank = 0x2800;
  constexpr gunichar musical_null_notehead = 0x1D159;
  return g_unichar_type(c) == G_UNICODE_FORMAT || c == braille_pattern_blank ||
         c == musical_null_notehead || has(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

bool is_replaced(gunichar c) {
  const GUnicodeType type = g_unichar_type(c);
  return c == '/' || c == '\\' || type == G_UNICODE_CONTROL || type == G_UNICODE_LINE_SEPARATOR ||
         type == G_UNICODE_PARAGRAPH_SEPARATOR;
}

// Valid UTF-8 `text` with only characters that show: separators and control characters
// become '_', blank-drawing ones go, a joiner stays only between two visible characters
// and a variation selector only right after one, so none of them can stand in a run or
// alone; a run of white space becomes one space (a single white space stays as it is).
std::string visible_characters(const char* text) {
  // A dot counts as no visible character: a selector or joiner beside it would stay
  // behind alone when leading or trailing dots are trimmed.
  enum class Last { nothing, visible, selector, dot, space };
  Last last = Last::nothing;
  std::string shown;
  std::string_view joiner;      // waits for the visible character it joins to
  std::size_t space_start = 0;  // where the last white space starts in `shown`
  for (const char* at = text; *at != '\0'; at = g_utf8_next_char(at)) {
    const gunichar c = g_utf8_get_char(at);
    const std::string_view bytes(at, static_cast<std::size_t>(g_utf8_next_char(at) - at));
    if (is_replaced(c)) {
      shown += std::exchange(joiner, {});
      shown += '_';
      last = Last::visible;
    } else if (has(c, UCHAR_VARIATION_SELECTOR)) {
      if (last == Last::visible && joiner.empty()) {
        shown += bytes;
        last = Last::selector;
      }
    } else if (has(c, UCHAR_JOIN_CONTROL)) {
      if ((last == Last::visible || last == Last::selector) && joiner.empty()) joiner = bytes;
    } else if (draws_blank(c)) {
      continue;
    } else if (g_unichar_isspace(c)) {
      joiner = {};
      if (last == Last::space) {
        shown.replace(space_start, std::string::npos, " ");
      } else {
        space_start = shown.size();
        shown += bytes;
      }
      last = Last::space;
    } else if (c == '.') {
      joiner = {};
      shown += '.';
      last = Last::dot;
    } else {
      shown += std::exchange(joiner, {});
      shown += bytes;
      last = Last::visible;
    }
  }
  return shown;
}

bool is_dropped_end(gunichar c) {
  return c == '.' || g_unichar_isspace(c);
}

// Removes dots and white space from the front, or from the back, of valid UTF-8.
std::string_view trim_front(std::string_view text) {
  while (!text.empty() && is_dropped_end(g_utf8_get_char(text.data())))
    text.remove_prefix(static_cast<std::size_t>(g_utf8_next_char(text.data()) - text.data()));
  return text;
}

std::string_view trim_back(std::string_view text) {
  while (!text.empty()) {
    const char* last = g_utf8_find_prev_char(text.data(), text.data() + text.size());
    if (last == nullptr || !is_dropped_end(g_utf8_get_char(last))) break;
    text.remove_suffix(static_cast<std::size_t>(text.data() + text.size() - last));
  }
  return text;
}

// Where the extension starts ("." included), or npos. ".tar.gz" and its kin are one.
std::size_t extension_start(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::string_view::npos;
  const std::string_view before = name.substr(0, dot);
  if (before.size() > 4 && g_ascii_strncasecmp(before.data() + before.size() - 4, ".tar", 4) == 0)
    return dot - 4;
  return dot;
}

// The longest start of valid UTF-8 `text` that fits in `bytes`.
std::string_view cut_bytes(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  const char* end = g_utf8_find_prev_char(text.data(), text.data() + bytes + 1);
  return text.substr(0, end == nullptr ? 0 : static_cast<std::size_t>(end - text.data()));
}

}  // namespace

std::string safe_download_name(std::string_view suggested) {
  const GCharPtr valid(g_utf8_make_valid(suggested.data(), static_cast<gssize>(suggested.size())));
  const std::string shown = visible_characters(valid.get());
  std::string_view name = trim_back(trim_front(shown));
  if (name.empty()) return std::string(fallback_name);
  if (name.size() <= max_download_name_bytes) return std::string(name);

  std::string_view extension;
  if (const std::size_t start = extension_start(name);
      start != std::string_view::npos && name.size() - start <= longest_extension)
    extension = name.substr(start);
  const std::string_view stem = trim_back(cut_bytes(name.substr(0, name.size() - extension.size()),
                                                    max_download_name_bytes - extension.size()));
  if (stem.empty()) return std::string(fallback_name) + std::string(extension);
  return std::string(stem) + std::string(extension);
}

std::optional<std::string> free_download_name(
    std::string_view name, const std::function<bool(const std::string&)>& taken) {
  std::string candidate(name);
  if (!taken(candidate)) return candidate;
  std::size_t start = extension_start(name);
  if (start == std::string_view::npos) start = name.size();
  const std::string_view stem = name.substr(0, start);
  const std::string_view extension = name.substr(start);
  for (int number = 1; number < 1000; ++number) {
    candidate = std::string(stem) + " (" + std::to_string(number) + ")" + std::string(extension);
    if (!taken(candidate)) return candidate;
  }
  return std::nullopt;
}

}  // namespace quillora::shell::gtk
