#include "shell/gtk/idle_memory.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>

namespace quillora::shell::gtk {
namespace {

using namespace std::chrono_literals;

// Runs the default main context for a while, so the delay's timer may fire.
void run_for(std::chrono::milliseconds span) {
  const gint64 until = g_get_monotonic_time() + span.count() * 1000;
  while (g_get_monotonic_time() < until)
    g_main_context_iteration(nullptr, FALSE);
}

struct Counts {
  int released = 0;
  int restored = 0;
};

TEST(IdleMemory, AllHiddenForTheDelayReleasesOnceAndAShowingRestores) {
  Counts counts;
  IdleMemory idle(
      50ms, [&] { ++counts.released; }, [&] { ++counts.restored; });
  idle.on_screen(false);
  run_for(20ms);
  EXPECT_EQ(counts.released, 0) << "not before the delay";
  run_for(200ms);
  EXPECT_EQ(counts.released, 1);
  EXPECT_TRUE(idle.released());
  idle.on_screen(false);  // still hidden: nothing more to give
  run_for(100ms);
  EXPECT_EQ(counts.released, 1);
  idle.on_screen(true);
  EXPECT_EQ(counts.restored, 1);
  EXPECT_FALSE(idle.released());
  idle.on_screen(true);  // another window: the caches are back already
  EXPECT_EQ(counts.restored, 1);
}

TEST(IdleMemory, AWindowShownWithinTheDelayKeepsEverythingAndTheDelayStartsAgain) {
  Counts counts;
  IdleMemory idle(
      100ms, [&] { ++counts.released; }, [&] { ++counts.restored; });
  idle.on_screen(false);
  run_for(60ms);
  idle.on_screen(true);
  EXPECT_EQ(counts.restored, 0) << "nothing was given back";
  idle.on_screen(false);  // hidden again: a whole delay from now
  run_for(60ms);
  EXPECT_EQ(counts.released, 0);
  run_for(200ms);
  EXPECT_EQ(counts.released, 1);
}

TEST(IdleMemory, AnotherWindowHiddenMeanwhileDoesNotPutTheReleaseOff) {
  Counts counts;
  IdleMemory idle(
      80ms, [&] { ++counts.released; }, [&] { ++counts.restored; });
  idle.on_screen(false);
  run_for(50ms);
  idle.on_screen(false);
  run_for(60ms);
  EXPECT_EQ(counts.released, 1);
}

TEST(IdleMemory, GoneBeforeTheDelayReleasesNothing) {
  Counts counts;
  {
    IdleMemory idle(
        30ms, [&] { ++counts.released; }, [&] { ++counts.restored; });
    idle.on_screen(false);
  }
  run_for(100ms);  // a timer left behind would run on a destroyed object
  EXPECT_EQ(counts.released, 0);
}

}  // namespace
}  // namespace quillora::shell::gtk
