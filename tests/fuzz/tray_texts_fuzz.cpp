// The tray's title and tooltip for any record the program can hold: valid UTF-8 in, valid
// UTF-8 out, no U+0000, and the title within its limits.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "focus/focus.h"
#include "text/unicode.h"
#include "tray/texts.h"

namespace {

using namespace quillora;

// The first byte picks `current` and `rotate`; the rest is names separated by U+001E.
// Every way into the record (the file, page commands) passes only valid UTF-8 names.
focus::Focus record_from(std::string_view bytes, bool normalised) {
  focus::Focus focus;
  if (bytes.empty()) return focus;
  const auto control = static_cast<unsigned char>(bytes.front());
  bytes.remove_prefix(1);
  std::vector<std::string> names;
  for (std::size_t start = 0; start <= bytes.size();) {
    const std::size_t end = std::min(bytes.find('\x1e', start), bytes.size());
    names.emplace_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  focus.current = control & 0x7;
  focus.rotate = (control & 0x8) != 0;
  if (normalised) {
    focus.set_areas(std::move(names));  // as page commands store them
  } else {
    for (auto& name : names)
      focus.areas.push_back({std::move(name)});  // as a file may hold
  }
  return focus;
}

void check(const focus::Focus& focus) {
  const std::string tooltip = tray::tooltip_for(focus);
  if (!text::is_valid_utf8(tooltip) || tooltip.find('\0') != std::string::npos) std::abort();
  const auto title = tray::title_for(focus);
  if (!title) {
    if (focus.current < focus.areas.size()) std::abort();
    return;
  }
  if (!text::is_valid_utf8(*title) || title->find('\0') != std::string::npos) std::abort();
  const std::string shown = tray::shown_name(focus.areas[focus.current].name);
  if (text::count_code_points(shown) <= 24) {
    if (*title != shown) std::abort();
    return;
  }
  // Shortened: at most 24 code points of the name, then the ellipsis.
  const std::size_t length = text::count_code_points(*title);
  constexpr std::string_view ellipsis = "\u2026";
  if (length > 25 || !title->ends_with(ellipsis)) std::abort();
  const std::string_view head(title->data(), title->size() - ellipsis.size());
  if (!std::string_view(shown).starts_with(head)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (!text::is_valid_utf8(bytes.substr(std::min<std::size_t>(size, 1)))) return 0;
  check(record_from(bytes, true));
  check(record_from(bytes, false));
  return 0;
}
