#include "shell/gtk/navigation_gestures.h"

#include <algorithm>

namespace quillora::shell::gtk {

void NavigationGestures::note(std::string href, bool user_gesture) {
  std::erase_if(noted_, [&href](const auto& entry) { return entry.first == href; });
  if (noted_.size() == capacity) noted_.pop_front();
  noted_.emplace_back(std::move(href), user_gesture);
}

bool NavigationGestures::take(std::string_view href) {
  const auto found =
      std::ranges::find_if(noted_, [href](const auto& entry) { return entry.first == href; });
  if (found == noted_.end()) return false;
  const bool user_gesture = found->second;
  noted_.erase(found);
  return user_gesture;
}

}  // namespace quillora::shell::gtk
