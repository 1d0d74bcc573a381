// When one window may hand an address to the system opener: only on the user's action, at
// most once a second, and the same address not again within five seconds.
#include "app/opener_gate.h"

#include <gtest/gtest.h>

namespace quillora {
namespace {

using namespace std::chrono_literals;
using Verdict = OpenerGate::Verdict;

struct ManualClock {
  std::chrono::steady_clock::time_point now{};
  OpenerGate::Clock clock() {
    return [this] { return now; };
  }
};

TEST(OpenerGate, OpensOnlyWhatTheUserAskedForAtAPace) {
  ManualClock time;
  OpenerGate gate("main", time.clock());
  const struct {
    std::chrono::milliseconds advance;
    const char* address;
    bool user_gesture;
    Verdict verdict;
  } steps[] = {
      {0ms, "https://a.test/", false, Verdict::no_gesture},
      {0ms, "https://a.test/", true, Verdict::open},
      {0ms, "https://a.test/", false, Verdict::no_gesture},  // a script never gets through
      {999ms, "https://b.test/", true, Verdict::too_soon},
      {1ms, "https://b.test/", true, Verdict::open},         // a second after the last open
      {1000ms, "https://a.test/", true, Verdict::repeated},  // two seconds after it opened
      {2999ms, "https://a.test/", true, Verdict::repeated},
      {1ms, "https://a.test/", true, Verdict::open},  // five seconds after it opened
      {1000ms, "https://c.test/", true, Verdict::open},
      // Dropped attempts do not restart the count.
      {500ms, "https://d.test/", true, Verdict::too_soon},
      {500ms, "https://d.test/", true, Verdict::open},
  };
  for (const auto& step : steps) {
    time.now += step.advance;
    EXPECT_EQ(gate.admit(step.address, step.user_gesture), step.verdict)
        << step.address << " at " << time.now.time_since_epoch().count();
  }
}

TEST(OpenerGate, WindowsKeepTheirOwnPace) {
  ManualClock time;
  OpenerGate main("main", time.clock());
  OpenerGate focus("focus", time.clock());
  EXPECT_EQ(main.admit("https://a.test/", true), Verdict::open);
  EXPECT_EQ(focus.admit("https://a.test/", true), Verdict::open);
  EXPECT_EQ(focus.window(), "focus");
}

}  // namespace
}  // namespace quillora
