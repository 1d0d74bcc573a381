// Whether one window may hand an address to the system opener now. Pages are not to
// start applications on their own: only what the user's own action asked for goes out, and
// even then a page that repeats itself cannot flood the desktop with browser tabs.
//
// This is the one judge of whether a page's address may start anything on the desktop.
// The shell reads the same gesture for another question only, when it hands an address
// out: whether it needs to learn which frame asked first (shell/navigation/navigation_step.h).
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillora {

// A window opens at most one address per interval, and not the same one again within the
// repeat window.
inline constexpr std::chrono::seconds opener_interval{1};
inline constexpr std::chrono::seconds opener_repeat_window{5};

class OpenerGate {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  enum class Verdict {
    open,        // counted as opened
    no_gesture,  // no click, key press or form the user submitted started it
    too_soon,    // within a second of the window's last open
    repeated,    // opened from this window within the last five seconds
  };

  // `window`: the label of the window it decides for, to name it in reports.
  explicit OpenerGate(
      std::string window, Clock clock = [] { return std::chrono::steady_clock::now(); });

  const std::string& window() const { return window_; }

  // Decides for `address`, as it would reach the opener; an open is counted at once.
  Verdict admit(std::string_view address, bool user_gesture);

 private:
  using TimePoint = std::chrono::steady_clock::time_point;

  const std::string window_;
  const Clock clock_;
  std::mutex mutex_;
  std::optional<TimePoint> last_open_;
  std::vector<std::pair<std::string, TimePoint>> recent_;  // opened in the last five seconds
};

}  // namespace quillora
