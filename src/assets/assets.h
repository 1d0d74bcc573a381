// Files compiled into the program at build time; nothing is read from disk at run time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace quillora::assets {

// dist/index.html, the setup page.
std::string_view setup_page();
// The offline-notice page script with its address placeholder (see app/offline_notice.h).
std::string_view offline_notice_template();
// The page shown when the web app cannot be reached, with its placeholders (see
// app/unreachable_page.h).
std::string_view unreachable_page_template();
// icons/32x32.png decoded at build time: 32 x 32 pixels of RGBA, rows top to bottom.
inline constexpr std::size_t window_icon_side = 32;
std::span<const std::uint8_t, window_icon_side * window_icon_side * 4> window_icon_rgba();

}  // namespace quillora::assets
