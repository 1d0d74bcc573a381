// At most a given number of events within a sliding period: what a page may do to the
// desktop (notifications, say) is bounded however often it asks.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>

namespace quillora::shell {

class RateLimit {
 public:
  using Clock = std::chrono::steady_clock;
  RateLimit(std::size_t most, Clock::duration period) : most_(most), period_(period) {}

  // Whether an event at `now` is within the limit; only admitted events count.
  bool admit(Clock::time_point now);

 private:
  std::size_t most_;
  Clock::duration period_;
  std::deque<Clock::time_point> admitted_;  // within the period, oldest first
};

}  // namespace quillora::shell
