// The labels by which the program finds its three windows in the shell.
#pragma once

#include <string_view>

namespace quillora {

inline constexpr std::string_view main_label = "main";
inline constexpr std::string_view overlay_label = "focus";  // the overlay
inline constexpr std::string_view setup_label = "setup";

}  // namespace quillora
