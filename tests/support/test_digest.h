// A digest for the address tables' tests, where GLib's SHA-256 is not linked: the
// standard hash and the address's length, distinct for the few addresses a test names.
#pragma once

#include <cstring>
#include <functional>
#include <string_view>

#include "shell/address_digest.h"

namespace quillora::testing {

inline shell::AddressDigest test_digest(std::string_view address) {
  shell::AddressDigest digest{};
  const std::size_t hash = std::hash<std::string_view>{}(address);
  const std::size_t length = address.size();
  std::memcpy(digest.data(), &hash, sizeof hash);
  std::memcpy(digest.data() + sizeof hash, &length, sizeof length);
  return digest;
}

}  // namespace quillora::testing
