// What the app remembers of its windows from one start to the next: the zoom of each
// web-app window, and where `main` was and how big. It lives in `windows.json` in the configuration
// folder, saved durably as the focus file is; a missing or bad file means defaults, never a failed
// start, and nothing here touches the focus file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "base/error.h"
#include "shell/window.h"

namespace quillora {

inline constexpr const char* window_memory_file = "windows.json";
// A larger file is not this app's; it is not even read.
inline constexpr std::size_t max_window_memory_size = 64 * 1024;

struct WindowMemory {
  std::map<std::string, double, std::less<>> zoom;  // by window label; absent: 100 %
  // Its size when not maximised, with its position then, and whether it was maximised.
  std::optional<shell::Geometry> main;
  friend bool operator==(const WindowMemory&, const WindowMemory&) = default;
};

// Never fails: whatever cannot be read as a window's zoom is left out.
WindowMemory load_window_memory(const std::filesystem::path& directory);
Status save_window_memory(const std::filesystem::path& directory, const WindowMemory& memory);

}  // namespace quillora
