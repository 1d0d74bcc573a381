#include "shell/gtk/process/idle_memory.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace quillora::shell::gtk {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Timers never fire early but may fire late on a loaded machine: the tests wait for what
// must happen without an upper bound, and hold the main loop still (sleeping without
// iterating) where nothing may happen yet.
struct Watched {
  explicit Watched(std::chrono::milliseconds delay) : idle(delay, [this] { ++released; }) {}
  int released = 0;
  bool any() const { return released > 0; }
  IdleMemory idle;
};

bool run_until_released(const Watched& watched) {
  const auto give_up = Clock::now() + 10s;
  while (!watched.any() && Clock::now() < give_up)
    g_main_context_iteration(nullptr, FALSE);
  return watched.any();
}

TEST(IdleMemory, AllHiddenForTheDelayReleasesOnceUntilAWindowShowsAgain) {
  Watched watched(50ms);
  const auto hidden_at = Clock::now();
  watched.idle.on_screen(false);
  ASSERT_TRUE(run_until_released(watched));
  EXPECT_GE(Clock::now() - hidden_at, 50ms);
  EXPECT_TRUE(watched.idle.released());
  watched.idle.on_screen(false);  // still hidden: nothing more to give
  std::this_thread::sleep_for(80ms);
  g_main_context_iteration(nullptr, FALSE);
  EXPECT_EQ(watched.released, 1);
  watched.idle.on_screen(true);
  EXPECT_FALSE(watched.idle.released());
  watched.idle.on_screen(false);  // put away again: a release of its own
  std::this_thread::sleep_for(80ms);
  g_main_context_iteration(nullptr, FALSE);
  EXPECT_EQ(watched.released, 2);
}

TEST(IdleMemory, AWindowShownWithinTheDelayKeepsEverythingAndTheDelayStartsAgain) {
  Watched watched(100ms);
  watched.idle.on_screen(false);
  std::this_thread::sleep_for(60ms);
  watched.idle.on_screen(true);
  const auto hidden_again_at = Clock::now();
  watched.idle.on_screen(false);
  ASSERT_TRUE(run_until_released(watched));
  // The first hiding's timer would have fired 40 ms into this one.
  EXPECT_GE(Clock::now() - hidden_again_at, 100ms);
  EXPECT_EQ(watched.released, 1);
}

TEST(IdleMemory, AnotherWindowHiddenMeanwhileDoesNotPutTheReleaseOff) {
  Watched watched(80ms);
  watched.idle.on_screen(false);
  std::this_thread::sleep_for(100ms);  // due, but the loop has not run
  watched.idle.on_screen(false);
  g_main_context_iteration(nullptr, FALSE);
  EXPECT_EQ(watched.released, 1);
}

TEST(IdleMemory, GoneBeforeTheDelayReleasesNothing) {
  int released = 0;
  {
    IdleMemory idle(30ms, [&] { ++released; });
    idle.on_screen(false);
  }
  std::this_thread::sleep_for(50ms);
  g_main_context_iteration(nullptr, FALSE);  // a timer left behind would run on a gone object
  EXPECT_EQ(released, 0);
}

}  // namespace
}  // namespace quillora::shell::gtk
