// Whether the user's own action started a navigation. The engine says so only when it asks
// about the navigation; whether the address leaves the window is often known later (the
// navigation filter stops it, it fails, or its response is refused), and the hand-out must
// carry the answer given then. Main thread only.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <utility>

namespace quillora::shell::gtk {

class NavigationGestures {
 public:
  // Enough for the navigations in flight at once; an address pushed out counts as
  // having no gesture, which only ever keeps something from going out.
  static constexpr std::size_t capacity = 32;

  // Notes a navigation to `href`; it replaces an earlier one to the same address.
  void note(std::string href, bool user_gesture);
  // Whether the latest navigation noted for `href` had a gesture, and forgets it; false
  // for an address not noted.
  bool take(std::string_view href);

 private:
  std::deque<std::pair<std::string, bool>> noted_;  // oldest first
};

}  // namespace quillora::shell::gtk
