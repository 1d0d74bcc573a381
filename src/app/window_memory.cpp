#include "app/window_memory.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>

#include "storage/durable_file.h"

namespace quillora {

namespace {

std::optional<double> number(const nlohmann::json& object, const char* key) {
  if (!object.contains(key) || !object[key].is_number()) return std::nullopt;
  const double value = object[key].get<double>();
  return std::isfinite(value) ? std::optional(value) : std::nullopt;
}

// A size of at least a pixel each way, or nothing; the position and the maximised state
// only with it.
std::optional<shell::Geometry> read_geometry(const nlohmann::json& window) {
  const auto width = number(window, "width");
  const auto height = number(window, "height");
  if (!width || !height || *width < 1 || *height < 1) return std::nullopt;
  shell::Geometry geometry;
  geometry.inner_size = {*width, *height};
  const auto x = number(window, "x");
  const auto y = number(window, "y");
  if (x && y) geometry.position = shell::Point{*x, *y};
  geometry.maximized = window.contains("maximized") && window["maximized"].is_boolean() &&
                       window["maximized"].get<bool>();
  return geometry;
}

}  // namespace

WindowMemory load_window_memory(const std::filesystem::path& directory) {
  WindowMemory memory;
  const std::optional<std::string> text =
      storage::read_small_file(directory / window_memory_file, max_window_memory_size);
  if (!text) return memory;
  const auto json = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (!json.is_object() || !json.contains("windows") || !json["windows"].is_object()) return memory;
  for (const auto& [label, window] : json["windows"].items()) {
    if (label == "main" && window.is_object()) memory.main = read_geometry(window);
    if (!window.is_object() || !window.contains("zoom")) continue;
    const auto& zoom = window["zoom"];
    if (zoom.is_number() && std::isfinite(zoom.get<double>()) && zoom.get<double>() > 0)
      memory.zoom[label] = zoom.get<double>();
  }
  return memory;
}

Status save_window_memory(const std::filesystem::path& directory, const WindowMemory& memory) {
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
  auto saved = storage::save_durably(directory, window_memory_file, json.dump(2) + "\n");
  if (!saved) return std::unexpected(saved.error());
  return {};
}

}  // namespace quillora
