#include "shell/recovery/crash_history.h"

#include <algorithm>

namespace quillora::shell {

CrashResponse CrashHistory::crashed(Clock::time_point now) {
  while (!recent_.empty() && now - recent_.front() > remembered)
    recent_.pop_front();
  recent_.push_back(now);
  const auto within_a_minute = std::ranges::count_if(
      recent_, [&](Clock::time_point at) { return now - at <= give_up_within; });
  if (within_a_minute >= give_up_after) return {CrashResponse::Kind::give_up, {}};
  // 1 s, 2 s, 4 s, … for crashes that keep coming, at most a few minutes apart.
  std::chrono::milliseconds delay = first_delay;
  for (std::size_t crash = 1; crash < recent_.size() && delay < longest_delay; ++crash)
    delay *= 2;
  return {CrashResponse::Kind::reload, std::min<std::chrono::milliseconds>(delay, longest_delay)};
}

}  // namespace quillora::shell
