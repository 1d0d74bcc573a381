// What the engine said about a navigation when it asked, kept by address for a later
// moment that needs it and is told only the address (a response, a failure, a hand-out).
// Main thread only.
#pragma once

#include <algorithm>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace quillora::shell::gtk {

template <typename Facts, std::size_t Capacity = 32>
class RecentByAddress {
 public:
  // Enough for the navigations in flight at once; an older address is pushed out.
  static constexpr std::size_t capacity = Capacity;

  // Notes `facts` for `href`; they replace what was noted for it before.
  void note(std::string href, Facts facts) {
    std::erase_if(noted_, [&href](const auto& entry) { return entry.first == href; });
    if (noted_.size() == capacity) noted_.pop_front();
    noted_.emplace_back(std::move(href), std::move(facts));
  }

  // What was last noted for `href`, which is then forgotten; nothing if none was.
  std::optional<Facts> take(std::string_view href) {
    const auto found =
        std::ranges::find_if(noted_, [href](const auto& entry) { return entry.first == href; });
    if (found == noted_.end()) return std::nullopt;
    Facts facts = std::move(found->second);
    noted_.erase(found);
    return facts;
  }

 private:
  std::deque<std::pair<std::string, Facts>> noted_;  // oldest first
};

}  // namespace quillora::shell::gtk
