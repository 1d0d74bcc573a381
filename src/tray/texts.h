// The menu-bar item's texts: the title for the current area, the tooltip and the badge.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "focus/focus.h"

namespace quillora::tray {

// A name as the tray shows it: without U+0000, which would end the text early wherever it
// travels as a C string (D-Bus, GTK), losing everything after it.
std::string shown_name(std::string_view name);

// Shown by the caller whenever `title_for` gives no title.
inline constexpr std::string_view fallback_title = "Set focus";

// The current area's name, shortened to 24 code points plus "…" at a word break when
// it can; no title when `current` is not an index into `areas`.
std::optional<std::string> title_for(const focus::Focus& focus);

// A heading and one line per area, the current one marked.
std::string tooltip_for(const focus::Focus& focus);

// The current area's place in the list, counted from 1 ("2"), for panels that show the
// icon without the title; empty when no area is current.
std::string badge_for(const focus::Focus& focus);

}  // namespace quillora::tray
