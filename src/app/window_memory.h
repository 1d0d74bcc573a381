// What the app remembers of its windows from one start to the next: the zoom of each
// web-app window, and where `main` was and how big. It lives in `windows.json` in the
// configuration folder, saved by the same writer as the focus file; a missing or bad file,
// or a value no window can take, means defaults, never a failed start, and nothing here
// touches the focus file.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "shell/window.h"
#include "storage/file_writer.h"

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

// The largest size or position, either way, that X11 (16-bit coordinates) and Wayland
// compositors carry.
inline constexpr double max_window_extent = 32767;
// Bursts (Ctrl with the mouse wheel, a drag) are written once they are over.
inline constexpr std::chrono::milliseconds window_memory_settle{500};

// Never fails: a zoom outside the zoom range, a size outside 1 to `max_window_extent` or a
// position beyond it is left out, and the window starts at its default there.
WindowMemory load_window_memory(const std::filesystem::path& directory);
// The file's content for the writer, as version `version`.
storage::FileContent window_memory_content(const WindowMemory& memory, std::uint64_t version);

}  // namespace quillora
