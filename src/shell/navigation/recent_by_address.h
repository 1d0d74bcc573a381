// What the engine said about a navigation when it asked, kept by address for a later
// moment that needs it and is told only the address (a response, a failure, a hand-out).
// Addresses are kept as digests: a page decides how long they are. Main thread only.
#pragma once

#include <algorithm>
#include <cstddef>
#include <deque>
#include <optional>
#include <string_view>
#include <utility>

#include "shell/address_digest.h"

namespace quillora::shell {

template <typename Facts, std::size_t Capacity = 32>
class RecentByAddress {
 public:
  // Enough for the navigations in flight at once; an older address is pushed out.
  static constexpr std::size_t capacity = Capacity;

  explicit RecentByAddress(DigestOf digest_of) : digest_of_(digest_of) {}

  // Notes `facts` for `href`; they replace what was noted for it before.
  void note(std::string_view href, Facts facts) {
    const AddressDigest key = digest_of_(href);
    std::erase_if(noted_, [&key](const auto& entry) { return entry.first == key; });
    if (noted_.size() == capacity) noted_.pop_front();
    noted_.emplace_back(key, std::move(facts));
  }

  // What was last noted for `href`, which is then forgotten; nothing if none was.
  std::optional<Facts> take(std::string_view href) {
    const AddressDigest key = digest_of_(href);
    const auto found =
        std::ranges::find_if(noted_, [&key](const auto& entry) { return entry.first == key; });
    if (found == noted_.end()) return std::nullopt;
    Facts facts = std::move(found->second);
    noted_.erase(found);
    return facts;
  }

 private:
  DigestOf digest_of_;
  std::deque<std::pair<AddressDigest, Facts>> noted_;  // oldest first
};

}  // namespace quillora::shell
