#include "app/window_memory.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>

#include "storage/small_file.h"

namespace quillora {

namespace {

// A finite number from `low` to `high`, or nothing: a stored 1e12 must never reach a
// conversion to a window system's integers.
std::optional<double> number(const nlohmann::json& object, const char* key, double low,
                             double high) {
  if (!object.contains(key) || !object[key].is_number()) return std::nullopt;
  const double value = object[key].get<double>();
  if (!std::isfinite(value) || value < low || value > high) return std::nullopt;
  return value;
}

// A size each window system can take, or nothing; the position and the maximised state
// only with it.
std::optional<shell::Geometry> read_geometry(const nlohmann::json& window) {
  const auto width = number(window, "width", 1, max_window_extent);
  const auto height = number(window, "height", 1, max_window_extent);
  if (!width || !height) return std::nullopt;
  shell::Geometry geometry;
  geometry.inner_size = {*width, *height};
  const auto x = number(window, "x", -max_window_extent, max_window_extent);
  const auto y = number(window, "y", -max_window_extent, max_window_extent);
  if (x && y) geometry.position = shell::Point{*x, *y};
  geometry.maximized = window.contains("maximized") && window["maximized"].is_boolean() &&
                       window["maximized"].get<bool>();
  return geometry;
}

}  // namespace

WindowMemory load_window_memory(const std::filesystem::path& directory) {
  WindowMemory memory;
  const storage::FileRead read =
      storage::read_small_file(directory / window_memory_file, max_window_memory_size);
  if (read.outcome != storage::FileRead::Outcome::read) return memory;
  const auto json = nlohmann::json::parse(read.content, nullptr, /*allow_exceptions=*/false);
  if (!json.is_object() || !json.contains("windows") || !json["windows"].is_object()) return memory;
  for (const auto& [label, window] : json["windows"].items()) {
    if (!window.is_object()) continue;
    if (label == "main") memory.main = read_geometry(window);
    if (const auto zoom = number(window, "zoom", shell::min_zoom, shell::max_zoom))
      memory.zoom[label] = *zoom;
  }
  return memory;
}

storage::FileContent window_memory_content(const WindowMemory& memory, std::uint64_t version) {
  nlohmann::json windows = nlohmann::json::object();
  for (const auto& [label, zoom] : memory.zoom)
    windows[label]["zoom"] = zoom;
  if (memory.main) {
    auto& main = windows["main"];
    main["width"] = memory.main->inner_size.width;
    main["height"] = memory.main->inner_size.height;
    if (memory.main->position) {
      main["x"] = memory.main->position->x;
      main["y"] = memory.main->position->y;
    }
    main["maximized"] = memory.main->maximized;
  }
  const nlohmann::json json = {{"windows", windows}};
  return {.file_name = window_memory_file,
          .what = "the windows' zoom and size",
          .bytes = json.dump(2) + "\n",
          .version = version,
          .settle = window_memory_settle,
          .legacy_temporary = {}};
}

}  // namespace quillora
