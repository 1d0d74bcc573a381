#include "shell/gtk/glib/main_thread.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace quillora::shell::gtk {
namespace {

// Runs the default main context on this thread until `done` is set.
void run_until(const std::atomic<bool>& done) {
  while (!done.load())
    g_main_context_iteration(nullptr, TRUE);
}

TEST(MainThread, WorkFromAnotherThreadRunsOnTheMainThreadAndReturnsItsResult) {
  const MainThread main;
  const auto main_id = std::this_thread::get_id();
  std::atomic<bool> done{false};
  std::thread::id ran_on;
  int answer = 0;
  std::thread worker([&] {
    answer = main.call([&] {
      ran_on = std::this_thread::get_id();
      return 42;
    });
    done = true;
    g_main_context_wakeup(nullptr);
  });
  run_until(done);
  worker.join();
  EXPECT_EQ(answer, 42);
  EXPECT_EQ(ran_on, main_id);
}

TEST(MainThread, CallsOnTheMainThreadRunAtOnce) {
  const MainThread main;
  EXPECT_TRUE(main.is_current());
  EXPECT_EQ(main.call([] { return 7; }), 7);  // would hang if it were queued
}

// Even before the loop runs, and even from other threads, posted work waits for the
// main thread: GLib would otherwise run it on a caller that can take the idle context.
TEST(MainThread, PostedWorkNeverRunsInlineAndKeepsItsOrder) {
  const MainThread main;
  std::vector<int> order;
  std::thread::id ran_on;
  std::thread poster([&] {
    main.post([&] {
      ran_on = std::this_thread::get_id();
      order.push_back(1);
    });
  });
  poster.join();
  main.post([&] { order.push_back(2); });
  EXPECT_TRUE(order.empty());
  std::atomic<bool> done{false};
  main.post([&] { done = true; });
  run_until(done);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(ran_on, std::this_thread::get_id());
}

}  // namespace
}  // namespace quillora::shell::gtk
