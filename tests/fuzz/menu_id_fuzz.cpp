// The tray menu's area ids on any bytes: an id is read only when it is digits (after at
// most one "+") naming a 64-bit number, and then it is exactly that number.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tray/menu_ids.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view rest(reinterpret_cast<const char*>(data), size);
  const auto index = quillora::tray::parse_area_index(rest);
  if (!index) return 0;
  std::string_view digits = rest;
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
    std::abort();
  // Leading zeros aside, the digits are the number's own.
  const std::size_t first = digits.find_first_not_of('0');
  const std::string_view significant =
      first == std::string_view::npos ? std::string_view("0") : digits.substr(first);
  if (significant != std::to_string(*index)) std::abort();
  return 0;
}
