#include "focus/file.h"

#include <optional>
#include <string>

#include "focus/json.h"
#include "storage/durable_file.h"

namespace quillora::focus {
namespace {

// Where versions before 0.4 wrote their temporary file; a crash could leave one there.
constexpr std::string_view legacy_temporary = "focus.json.tmp";

}  // namespace

Focus load(const std::filesystem::path& directory) {
  const std::optional<std::string> text =
      storage::read_small_file(directory / file_name, max_file_size);
  if (!text) return Focus{};
  return parse_focus_json(*text).value_or(Focus{});
}

Result<Saved> save(const std::filesystem::path& directory, const Focus& focus) {
  return storage::save_durably(directory, file_name, to_file_json(focus), legacy_temporary);
}

}  // namespace quillora::focus
