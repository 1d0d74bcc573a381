#include "app/opener_gate.h"

#include <algorithm>

namespace quillora {

OpenerGate::OpenerGate(std::string window, Clock clock)
    : window_(std::move(window)), clock_(std::move(clock)) {}

OpenerGate::Verdict OpenerGate::admit(std::string_view address, bool user_gesture) {
  if (!user_gesture) return Verdict::no_gesture;
  const std::lock_guard lock(mutex_);
  const TimePoint now = clock_();
  // At most one open a second keeps this list to a handful of entries.
  std::erase_if(recent_,
                [now](const auto& entry) { return now - entry.second >= opener_repeat_window; });
  if (std::ranges::any_of(recent_, [address](const auto& entry) { return entry.first == address; }))
    return Verdict::repeated;
  if (last_open_ && now - *last_open_ < opener_interval) return Verdict::too_soon;
  last_open_ = now;
  recent_.emplace_back(address, now);
  return Verdict::open;
}

}  // namespace quillora
