// The overlay's stay-on-top setting: the placement it gives a window, the commands that set
// and read it, and the timer that re-applies it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake/program_harness.h"
#include "tray/menu_ids.h"

namespace quillora {
namespace {

using fake::ProgramHarness;
namespace menu_id = tray::menu_id;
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

void close_overlay(fake::FakeBackend& shell) {
  shell.fire_window_event("focus", shell::WindowEvent{shell::WindowEventKind::close_requested});
}

TEST(OverlayTimer, RunsOnlyWhileTheOverlayIsShown) {
  ProgramHarness program;
  program.start();
  auto& shell = program.shell();
  ASSERT_FALSE(shell.window("focus")->visible);
  const auto timers_while_hidden = shell.timer_count();
  shell.clear_log();
  shell.advance(std::chrono::seconds(10));
  EXPECT_EQ(shell.log({"set_placement"}), std::vector<std::string>{});

  // Shown twice in a row and closed twice: one timer, then none, each time.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    shell.clear_log();
    shell.fire_menu_event(menu_id::overlay);
    shell.fire_menu_event(menu_id::overlay);
    ASSERT_TRUE(shell.window("focus")->visible);
    EXPECT_EQ(shell.timer_count(), timers_while_hidden + 1);
    shell.advance(std::chrono::seconds(10));
    // Once as it is shown, then every two seconds.
    EXPECT_EQ(shell.log({"set_placement"}),
              std::vector<std::string>(6, "set_placement focus overlay"));

    close_overlay(shell);
    ASSERT_FALSE(shell.window("focus")->visible);
    EXPECT_EQ(shell.timer_count(), timers_while_hidden);
    shell.clear_log();
    shell.advance(std::chrono::seconds(10));
    EXPECT_EQ(shell.log({"set_placement"}), std::vector<std::string>{});
  }
  for (const auto& operation : shell.operations()) {
    if (operation.subject == "focus") {
      EXPECT_TRUE(operation.on_main_thread) << operation.text() << " off the main thread";
    }
  }
}

TEST(OverlayTimer, AShownOverlayFollowsAChangeMadeInAnotherWindowWithinTwoSeconds) {
  ProgramHarness program;
  program.start();
  auto& shell = program.shell();
  shell.fire_menu_event(menu_id::overlay);
  shell.call("focus", "set_stay_on_top", {{"enabled", false}});
  ASSERT_EQ(placement(shell, "focus"), Placement::ordinary);

  // From `setup`: applied to setup at once, and to the overlay by the next tick.
  shell.call("setup", "set_stay_on_top", {{"enabled", true}});
  EXPECT_EQ(placement(shell, "setup"), Placement::overlay);
  EXPECT_EQ(placement(shell, "focus"), Placement::ordinary);
  shell.advance(std::chrono::seconds(2));
  EXPECT_EQ(placement(shell, "focus"), Placement::overlay);

  // Off from `setup`: off there at once; the overlay keeps its placement until its next
  // move, focus or scale event.
  shell.call("setup", "set_stay_on_top", {{"enabled", false}});
  shell.clear_log();
  shell.advance(std::chrono::seconds(10));
  EXPECT_EQ(shell.log({"set_placement"}), std::vector<std::string>{});
  EXPECT_EQ(placement(shell, "focus"), Placement::overlay);
  shell.fire_window_event("focus", shell::WindowEvent{shell::WindowEventKind::moved});
  EXPECT_EQ(placement(shell, "focus"), Placement::ordinary);
}

TEST(OverlayTimer, AHiddenOverlayGetsTheSettingMadeElsewhereAsItIsShown) {
  for (const bool enabled : {false, true}) {
    SCOPED_TRACE(enabled);
    ProgramHarness program;
    program.start();
    auto& shell = program.shell();
    // Set from the overlay itself, then the other way from `setup` while it is hidden.
    shell.call("focus", "set_stay_on_top", {{"enabled", !enabled}});
    shell.call("setup", "set_stay_on_top", {{"enabled", enabled}});
    ASSERT_EQ(placement(shell, "focus"), enabled ? Placement::ordinary : Placement::overlay);
    shell.fire_menu_event(menu_id::overlay);
    EXPECT_EQ(placement(shell, "focus"), enabled ? Placement::overlay : Placement::ordinary);
  }
}

}  // namespace
}  // namespace quillora
