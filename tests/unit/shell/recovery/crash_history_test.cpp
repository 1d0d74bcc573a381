// When a window reloads a page whose web process ended, and when it gives up.
#include "shell/recovery/crash_history.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillora::shell {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using Kind = CrashResponse::Kind;

CrashResponse reload_after(milliseconds delay) {
  return {Kind::reload, delay};
}

struct Case {
  const char* what;
  std::vector<int> crash_seconds;  // when each crash happens
  CrashResponse last;              // the answer to the last one
};

TEST(CrashHistory, BacksOffThenGivesUpOnThreeWithinAMinute) {
  const Case cases[] = {
      {"a first crash reloads soon", {0}, reload_after(seconds(1))},
      {"a second doubles the delay", {0, 40}, reload_after(seconds(2))},
      {"a third within a minute gives up", {0, 20, 59}, {Kind::give_up, {}}},
      {"three spread over more than a minute back off", {0, 40, 80}, reload_after(seconds(4))},
      {"crashes ten minutes apart start over", {0, 601}, reload_after(seconds(1))},
      {"the delay stops growing at three minutes",
       {0, 61, 122, 183, 244, 305, 366, 427, 488, 549},
       reload_after(std::chrono::minutes(3))},
      {"after giving up, a crash soon after gives up again", {0, 1, 2, 30}, {Kind::give_up, {}}},
      {"a minute after giving up, it reloads again", {0, 1, 2, 70}, reload_after(seconds(8))},
  };
  for (const auto& c : cases) {
    CrashHistory history;
    const auto start = CrashHistory::Clock::time_point{} + std::chrono::hours(1);
    CrashResponse last;
    for (const int at : c.crash_seconds)
      last = history.crashed(start + seconds(at));
    EXPECT_EQ(last.kind, c.last.kind) << c.what;
    EXPECT_EQ(last.delay, c.last.delay) << c.what;
  }
}

}  // namespace
}  // namespace quillora::shell
