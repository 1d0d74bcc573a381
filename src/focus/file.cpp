#include "focus/file.h"

#include <optional>
#include <string>
#include <thread>

#include "focus/json.h"
#include "storage/durable_file.h"
#include "storage/small_file.h"

namespace quillora::focus {
namespace {

// Where versions before 0.4 wrote their temporary file; a crash could leave one there.
constexpr std::string_view legacy_temporary = "focus.json.tmp";

storage::FileRead read_again_if_unreadable(const std::filesystem::path& path,
                                           const ReadAgain& again) {
  storage::FileRead read = storage::read_small_file(path, max_file_size);
  for (const auto wait : again.waits) {
    if (read.outcome != storage::FileRead::Outcome::unreadable) break;
    if (again.sleep)
      again.sleep(wait);
    else
      std::this_thread::sleep_for(wait);
    read = storage::read_small_file(path, max_file_size);
  }
  return read;
}

}  // namespace

Loaded load(const std::filesystem::path& directory, const ReadAgain& again) {
  const storage::FileRead read = read_again_if_unreadable(directory / file_name, again);
  switch (read.outcome) {
    case storage::FileRead::Outcome::missing:
      return {};
    case storage::FileRead::Outcome::unreadable:
      return {.focus = {}, .unreadable = "it cannot be read (" + read.reason + ")"};
    case storage::FileRead::Outcome::rejected:
      return {.focus = {}, .unreadable = read.reason};
    case storage::FileRead::Outcome::read:
      break;
  }
  if (auto focus = parse_focus_json(read.content))
    return {.focus = *std::move(focus), .unreadable = std::nullopt};
  return {.focus = {}, .unreadable = "it is not a focus file this version can read"};
}

Result<Saved> save(const std::filesystem::path& directory, const Focus& focus) {
  return storage::save_durably(directory, file_name, to_file_json(focus), legacy_temporary);
}

storage::FileContent file_content(const Copy& copy) {
  return {.file_name = file_name,
          .what = "the focus areas",
          .bytes = to_file_json(copy.focus),
          .version = copy.sequence,
          .settle = std::chrono::milliseconds(0),
          .legacy_temporary = std::string(legacy_temporary)};
}

}  // namespace quillora::focus
