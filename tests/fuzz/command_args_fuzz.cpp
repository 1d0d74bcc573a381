// A page command's argument object, as the page bridge hands it over after JSON parsing:
// decoding never crashes, and what it accepts is what the JSON said.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/command_args.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using nlohmann::json;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const json args = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (args.is_discarded()) return 0;

  if (const auto index = quillora::index_argument(args, "select_area", "index")) {
    const json& value = args.at("index");
    // Only a non-negative integer is an index; "-0", fractions and exponents are not.
    if (!value.is_number_unsigned() || value.get<std::uint64_t>() != *index) std::abort();
  } else if (args.is_object() && args.contains("index") && args["index"].is_number_unsigned()) {
    std::abort();
  }

  if (const auto flag = quillora::flag_argument(args, "set_rotate", "rotate")) {
    if (args.at("rotate") != json(*flag)) std::abort();
  } else if (args.is_object() && args.contains("rotate") && args["rotate"].is_boolean()) {
    std::abort();
  }

  if (const auto names = quillora::names_argument(args, "set_focus_areas", "names")) {
    if (json(*names) != args.at("names")) std::abort();
  }
  return 0;
}
