#include "shell/gtk/glib/main_loop_call.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace quillora::shell::gtk {
namespace {

using namespace std::chrono_literals;

// Runs the default main context until `done` or for ten seconds at most: a loaded machine
// may fire late, never early.
template <typename Done>
bool run_until(Done done) {
  const auto give_up = std::chrono::steady_clock::now() + 10s;
  while (!done() && std::chrono::steady_clock::now() < give_up)
    g_main_context_iteration(nullptr, FALSE);
  return done();
}

void drain() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

TEST(MainLoopCall, RunsOnceAndANewerCallReplacesAWaitingOne) {
  std::vector<int> ran;
  MainLoopCall call;
  call.after(20ms, [&] { ran.push_back(1); });
  call.after(20ms, [&] { ran.push_back(2); });
  EXPECT_TRUE(call.pending());
  ASSERT_TRUE(run_until([&] { return !ran.empty(); }));
  std::this_thread::sleep_for(40ms);
  drain();
  EXPECT_EQ(ran, std::vector<int>{2});
  EXPECT_FALSE(call.pending());

  call.when_free([&] { ran.push_back(3); });
  ASSERT_TRUE(run_until([&] { return ran.size() == 2; }));
  EXPECT_EQ(ran.back(), 3);
}

// The reason it exists: a call whose owner went first never runs.
TEST(MainLoopCall, ACancelledOrDestroyedCallNeverRuns) {
  int ran = 0;
  {
    MainLoopCall call;
    call.after(0ms, [&] { ++ran; });
  }
  MainLoopCall cancelled;
  cancelled.when_free([&] { ++ran; });
  cancelled.cancel();
  EXPECT_FALSE(cancelled.pending());
  std::this_thread::sleep_for(20ms);
  drain();
  EXPECT_EQ(ran, 0);
}

// A call may end its owner, as a window's last callback does; nothing touches it after.
TEST(MainLoopCall, ACallMayDestroyItsOwner) {
  auto owner = std::make_unique<MainLoopCall>();
  bool ran = false;
  owner->after(0ms, [&] {
    owner.reset();
    ran = true;
  });
  ASSERT_TRUE(run_until([&] { return ran; }));
  EXPECT_EQ(owner, nullptr);
}

}  // namespace
}  // namespace quillora::shell::gtk
