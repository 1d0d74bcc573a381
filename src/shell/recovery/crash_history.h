// What a window does when the web process behind its page ends: reload the page after a
// delay that grows with repeated crashes, or, after three within a minute, stop and show
// the program's own page, so a page that crashes its process on load does not spin.
#pragma once

#include <chrono>
#include <deque>

namespace quillora::shell {

struct CrashResponse {
  enum class Kind { reload, give_up };
  Kind kind = Kind::reload;
  std::chrono::milliseconds delay{0};  // for reload
  friend bool operator==(const CrashResponse&, const CrashResponse&) = default;
};

class CrashHistory {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int give_up_after = 3;
  static constexpr std::chrono::seconds give_up_within{60};
  // Crashes this far apart count as unrelated: the delay starts over.
  static constexpr std::chrono::minutes remembered{10};
  static constexpr std::chrono::seconds first_delay{1};
  static constexpr std::chrono::minutes longest_delay{3};

  // Records a crash at `now` and says what to do about it.
  CrashResponse crashed(Clock::time_point now);

 private:
  std::deque<Clock::time_point> recent_;  // within `remembered`, oldest first
};

}  // namespace quillora::shell
