// A fixed-size stand-in for an address, for tables that only need to know one again. A
// page names addresses of up to 2 MiB, as often as it likes; a table holding them whole
// would hold whatever the page wants it to. SHA-256, so that no page can make two
// addresses look alike; the backend supplies it (the GTK backend: GLib's), so the tables
// need no library of their own.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace quillora::shell {

using AddressDigest = std::array<std::uint8_t, 32>;

// The SHA-256 digest of `address`.
using DigestOf = AddressDigest (*)(std::string_view address);

}  // namespace quillora::shell
