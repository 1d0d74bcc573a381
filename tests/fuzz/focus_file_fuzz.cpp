// The focus file's reader on any bytes: whatever it accepts is written back and read
// again to the same record, and the written file is the form the reader accepts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "focus/json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillora::focus;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto focus = parse_focus_json(text);
  if (!focus) return 0;
  const std::string written = to_file_json(*focus);
  const auto reread = parse_focus_json(written);
  if (!reread || *reread != *focus) std::abort();
  // Written files are a fixed point: writing the re-read record gives the same bytes.
  if (to_file_json(*reread) != written) std::abort();
  // The compact form carries the same record.
  const auto compact = parse_focus_json(to_compact_json(*focus));
  if (!compact || *compact != *focus) std::abort();
  return 0;
}
