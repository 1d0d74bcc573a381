// The SHA-256 digest of an address, with GLib's checksum (see shell/address_digest.h).
#pragma once

#include <string_view>

#include "shell/address_digest.h"

namespace quillora::shell::gtk {

AddressDigest digest_of(std::string_view address);

}  // namespace quillora::shell::gtk
