#include "app/window_memory.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>

#include "storage/durable_file.h"

namespace quillora {

WindowMemory load_window_memory(const std::filesystem::path& directory) {
  WindowMemory memory;
  const std::optional<std::string> text =
      storage::read_small_file(directory / window_memory_file, max_window_memory_size);
  if (!text) return memory;
  const auto json = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (!json.is_object() || !json.contains("windows") || !json["windows"].is_object()) return memory;
  for (const auto& [label, window] : json["windows"].items()) {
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
  const nlohmann::json json = {{"windows", windows}};
  auto saved = storage::save_durably(directory, window_memory_file, json.dump(2) + "\n");
  if (!saved) return std::unexpected(saved.error());
  return {};
}

}  // namespace quillora
