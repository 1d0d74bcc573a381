// The overlay's stay-on-top setting: the values and order it is applied with, the commands
// that set and read it, and the timer that re-applies it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/stay_on_top.h"
#include "support/fake/program_harness.h"

namespace quillora {
namespace {

using fake::ProgramHarness;

std::vector<std::string> overlay_settings(fake::FakeBackend& shell, std::string_view label) {
  std::vector<std::string> wanted;
  for (const auto& operation : shell.operations()) {
    if (operation.subject != label) continue;
    if (operation.name == "set_always_on_top" || operation.name == "set_collection_behavior" ||
        operation.name == "set_level") {
      wanted.push_back(operation.text());
    }
  }
  return wanted;
}

TEST(Overlay, SetStayOnTopAppliesTheValuesInOrderToTheCallingWindow) {
  struct Case {
    bool enabled;
    std::vector<std::string> settings;
    std::uint64_t behavior;
    std::int64_t level;
  };
  const Case cases[] = {
      {false,
       {"set_always_on_top focus false", "set_collection_behavior focus 36", "set_level focus 0"},
       36,
       0},
      {true,
       {"set_always_on_top focus true", "set_collection_behavior focus 321",
        "set_level focus 1000"},
       321,
       1000},
  };
  ProgramHarness program;
  program.start();
  auto& shell = program.shell();
  for (const auto& c : cases) {
    shell.clear_log();
    ASSERT_TRUE(shell.call("focus", "set_stay_on_top", {{"enabled", c.enabled}}));
    EXPECT_EQ(overlay_settings(shell, "focus"), c.settings);
    const auto overlay = shell.window("focus");
    EXPECT_EQ(overlay->always_on_top, c.enabled);
    EXPECT_EQ(overlay->collection_behavior, c.behavior);
    EXPECT_EQ(overlay->level, c.level);
    EXPECT_EQ(shell.call("focus", "stay_on_top").value(), c.enabled);
  }
}

TEST(Overlay, WithoutANativeWindowOnlyTheShellsOptionChanges) {
  ProgramHarness program;
  program.shell().without_native_window("focus");
  program.start();
  auto& shell = program.shell();
  EXPECT_EQ(overlay_settings(shell, "focus"),
            std::vector<std::string>{"set_always_on_top focus true"});
  shell.clear_log();
  shell.call("focus", "set_stay_on_top", {{"enabled", false}});
  EXPECT_EQ(overlay_settings(shell, "focus"),
            std::vector<std::string>{"set_always_on_top focus false"});
}

TEST(Overlay, AFailedAlwaysOnTopRequestStillSetsTheNativeValues) {
  ProgramHarness program;
  program.shell().inject_failure("set_always_on_top");
  program.start();
  EXPECT_EQ(program.shell().window("focus")->level, 1000);
  EXPECT_EQ(program.shell().window("focus")->collection_behavior, 321u);
}

TEST(Overlay, StartsOnEveryTime) {
  for (int start = 0; start < 2; ++start) {
    ProgramHarness program;
    program.start();
    EXPECT_EQ(program.shell().call("setup", "stay_on_top").value(), true);
    program.shell().call("setup", "set_stay_on_top", {{"enabled", false}});
    EXPECT_EQ(program.shell().call("setup", "stay_on_top").value(), false);
  }
}

TEST(OverlayTimer, FollowsAChangeMadeInAnotherWindowWithinTwoSeconds) {
  ProgramHarness program;
  program.start();
  auto& shell = program.shell();
  shell.call("focus", "set_stay_on_top", {{"enabled", false}});
  ASSERT_EQ(shell.window("focus")->level, 0);

  // From `setup`: applied to setup at once, and to the overlay by the next tick.
  shell.clear_log();
  shell.call("setup", "set_stay_on_top", {{"enabled", true}});
  EXPECT_EQ(
      overlay_settings(shell, "setup"),
      (std::vector<std::string>{"set_always_on_top setup true", "set_collection_behavior setup 321",
                                "set_level setup 1000"}));
  EXPECT_EQ(shell.window("focus")->level, 0);
  shell.advance(std::chrono::seconds(2));
  EXPECT_EQ(shell.window("focus")->level, 1000);
  for (const auto& operation : shell.operations()) {
    if (operation.subject == "focus") {
      EXPECT_TRUE(operation.on_main_thread) << operation.text() << " off the main thread";
    }
  }
}

TEST(OverlayTimer, ReappliesEveryTwoSecondsOnlyWhileTheSettingIsOn) {
  ProgramHarness program;
  program.start();
  auto& shell = program.shell();
  shell.clear_log();
  shell.advance(std::chrono::seconds(10));
  EXPECT_EQ(overlay_settings(shell, "focus").size(), 5u * 3);

  shell.call("setup", "set_stay_on_top", {{"enabled", false}});
  shell.clear_log();
  shell.advance(std::chrono::seconds(10));
  EXPECT_EQ(overlay_settings(shell, "focus"), std::vector<std::string>{});
  // Off, the overlay keeps what it had until its next move, focus or scale event.
  EXPECT_EQ(shell.window("focus")->level, 1000);
  shell.fire_window_event("focus", shell::WindowEvent{shell::WindowEventKind::moved});
  EXPECT_EQ(shell.window("focus")->level, 0);
}

}  // namespace
}  // namespace quillora
