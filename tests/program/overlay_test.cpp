// The overlay's stay-on-top setting: the placement it gives a window, the commands that set
// and read it, and the timer that re-applies it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake/program_harness.h"

namespace quillora {
namespace {

using fake::ProgramHarness;
using shell::Placement;

Placement placement(fake::FakeBackend& shell, std::string_view label) {
  return shell.window(label)->placement;
}

TEST(Overlay, StartsAsTheOverlayAndTheCommandsSwitchTheCallingWindow) {
  ProgramHarness program;
  program.start();
  auto& shell = program.shell();
  EXPECT_EQ(placement(shell, "focus"), Placement::overlay);
  EXPECT_EQ(placement(shell, "main"), Placement::ordinary);

  for (const bool enabled : {false, true, false}) {
    ASSERT_TRUE(shell.call("focus", "set_stay_on_top", {{"enabled", enabled}}));
    EXPECT_EQ(placement(shell, "focus"), enabled ? Placement::overlay : Placement::ordinary);
    EXPECT_EQ(shell.call("focus", "stay_on_top").value(), enabled);
  }
}

TEST(Overlay, AFailedPlacementIsIgnored) {
  ProgramHarness program;
  program.shell().inject_failure("set_placement");
  program.start();
  EXPECT_TRUE(program.shell().setup_result().value());
  EXPECT_EQ(program.shell().call("focus", "set_stay_on_top", {{"enabled", false}}).value(),
            nullptr);
  EXPECT_EQ(program.shell().call("focus", "stay_on_top").value(), false);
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
  ASSERT_EQ(placement(shell, "focus"), Placement::ordinary);

  // From `setup`: applied to setup at once, and to the overlay by the next tick.
  shell.call("setup", "set_stay_on_top", {{"enabled", true}});
  EXPECT_EQ(placement(shell, "setup"), Placement::overlay);
  EXPECT_EQ(placement(shell, "focus"), Placement::ordinary);
  shell.advance(std::chrono::seconds(2));
  EXPECT_EQ(placement(shell, "focus"), Placement::overlay);
  for (const auto& operation : shell.operations()) {
    if (operation.subject == "focus") {
      EXPECT_TRUE(operation.on_main_thread) << operation.text() << " off the main thread";
    }
  }
}

TEST(OverlayTimer, ReappliesEveryTwoSecondsWhileShownAndOnceAfterAChangeWhileHidden) {
  ProgramHarness program;
  program.start();
  auto& shell = program.shell();
  ASSERT_FALSE(shell.window("focus")->visible);
  shell.clear_log();
  shell.advance(std::chrono::seconds(10));
  EXPECT_EQ(shell.log({"set_placement"}),
            std::vector<std::string>(1, "set_placement focus overlay"));

  shell.fire_menu_event("overlay");
  ASSERT_TRUE(shell.window("focus")->visible);
  shell.clear_log();
  shell.advance(std::chrono::seconds(10));
  EXPECT_EQ(shell.log({"set_placement"}),
            std::vector<std::string>(5, "set_placement focus overlay"));

  // From `setup` again: off there at once; the overlay keeps its placement until its next
  // move, focus or scale event.
  shell.call("setup", "set_stay_on_top", {{"enabled", false}});
  shell.clear_log();
  shell.advance(std::chrono::seconds(10));
  EXPECT_EQ(shell.log({"set_placement"}), std::vector<std::string>{});
  EXPECT_EQ(placement(shell, "focus"), Placement::overlay);
  shell.fire_window_event("focus", shell::WindowEvent{shell::WindowEventKind::moved});
  EXPECT_EQ(placement(shell, "focus"), Placement::ordinary);
}

TEST(OverlayTimer, AHiddenOverlayTurnedOffAndOnBetweenTicksGetsTheSettingBack) {
  ProgramHarness program;
  program.start();
  auto& shell = program.shell();
  shell.advance(std::chrono::seconds(4));
  // Off from the overlay itself (applied to it at once), on again from `setup` before the
  // next tick: the hidden overlay must not keep the ordinary placement.
  shell.call("focus", "set_stay_on_top", {{"enabled", false}});
  ASSERT_EQ(placement(shell, "focus"), Placement::ordinary);
  shell.call("setup", "set_stay_on_top", {{"enabled", true}});
  shell.advance(std::chrono::seconds(2));
  EXPECT_EQ(placement(shell, "focus"), Placement::overlay);
}

}  // namespace
}  // namespace quillora
