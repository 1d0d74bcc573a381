// File names for downloads: the name a server or page suggests, made safe to be one file
// in the download folder, and the first variant of it that no file there has yet.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quillora::shell::gtk {

// Longest name given out, in bytes: common file systems take 255, and the engine's own
// intermediate names add to it while the download runs.
inline constexpr std::size_t max_download_name_bytes = 200;

// `suggested` as one plain file name that shows what it is: valid UTF-8, no path
// separators or control characters, nothing that draws as blank without being white
// space (formatting characters, Unicode's default-ignorable ones such as the Hangul
// fillers, the blank braille pattern), which could push an extension out of sight; a
// joiner stays only between two visible characters and a variation selector only right
// after one (emoji, Persian, Mongolian need them). A run of white space becomes one space;
// no leading dots or spaces, no trailing dots or spaces, at most max_download_name_bytes
// with its extension kept. "download" when nothing is left.
std::string safe_download_name(std::string_view suggested);

// `name` if `taken` says it is free, else "stem (1).ext", "stem (2).ext"... (".tar.gz"
// and the like count as one extension). Nothing when the first thousand are all taken.
std::optional<std::string> free_download_name(std::string_view name,
                                              const std::function<bool(const std::string&)>& taken);

}  // namespace quillora::shell::gtk
