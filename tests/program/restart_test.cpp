// After an upgrade under the running program: the user is told once, on the desktop and in
// every window, and "Restart" starts the installed program with the windows as they were,
// once every change is on disk; a restart's start brings those windows back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/restart.h"
#include "support/fake/program_harness.h"
#include "tray/menu_ids.h"

namespace quillora {
namespace {

using fake::ProgramHarness;
namespace menu_id = tray::menu_id;

constexpr const char* updated = "Quillora was updated: restart to continue.";

TEST(Restart, TheUserIsToldOnTheDesktopAndInTheWindowsWithARestartButton) {
  ProgramHarness program;
  program.write_focus({.areas = {{"Write"}}, .current = 0, .rotate = true});
  program.start();
  auto& shell = program.shell();
  shell.clear_log();
  shell.report_replaced_on_disk("/usr/bin/quillora-desktop was replaced on disk");
  const auto notices = shell.log({"notify"});
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0], std::string("notify updated ") + updated +
                            " | /usr/bin/quillora-desktop was replaced on disk. What is open "
                            "keeps working; new pages wait until Quillora restarts. | "
                            "[Restart -> restart]");
  EXPECT_EQ(shell.log({"show_window_notice"}),
            std::vector<std::string>{std::string("show_window_notice restart ") + updated +
                                     " | Restart | This page shows again once Quillora "
                                     "restarts."});
  EXPECT_TRUE(shell.loop_running());
  EXPECT_TRUE(shell.log({"restart"}).empty()) << "nothing restarts until the user asks";
}

TEST(Restart, StartsTheInstalledProgramWithTheWindowsShownOnceTheRecordIsOnDisk) {
  ProgramHarness program;
  program.write_focus({.areas = {{"Write"}, {"Review"}}, .current = 0, .rotate = true});
  program.start();
  auto& shell = program.shell();
  shell.fire_menu_event(menu_id::overlay);
  ASSERT_TRUE(shell.call("focus", "set_stay_on_top", {{"enabled", false}}));
  shell.fire_menu_event(tray::area_id(1));
  shell.clear_log();

  shell.fire_menu_event(restart_action);

  EXPECT_EQ(shell.log({"restart"}),
            std::vector<std::string>{"restart --shown=main,focus --overlay-on-top=no"});
  EXPECT_EQ(program.focus_on_disk(),
            (focus::Focus{.areas = {{"Write"}, {"Review"}}, .current = 1, .rotate = true}))
      << "saved before the process is replaced";
}

TEST(Restart, OneThatCannotHappenIsToldAndTheProgramRunsOn) {
  ProgramHarness program;
  program.shell().inject_failure("restart");
  program.start();
  auto& shell = program.shell();
  shell.clear_log();
  shell.fire_menu_event(restart_action);
  const auto notices = shell.log({"notify"});
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_TRUE(notices[0].starts_with("notify updated Quillora could not restart | cannot restart"))
      << notices[0];
  EXPECT_TRUE(shell.loop_running());
}

TEST(Restart, ARestartsStartShowsTheWindowsAsTheyWere) {
  struct Case {
    const char* what;
    RestoredWindows restored;
    bool main, overlay, setup;
  };
  const std::vector<Case> cases = {
      {"the overlay alone, not on top", {{"focus"}, false}, false, true, false},
      // A first start with no areas would show setup; a restart shows what was shown.
      {"main alone", {{"main"}, true}, true, false, false},
      {"nothing", {{}, true}, false, false, false},
      {"all three", {{"main", "focus", "setup"}, true}, true, true, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    ProgramHarness program;
    program.state().options.restored = test.restored;
    program.start();
    auto& shell = program.shell();
    EXPECT_EQ(shell.window("main")->visible, test.main);
    EXPECT_EQ(shell.window("focus")->visible, test.overlay);
    EXPECT_EQ(shell.window("setup")->visible, test.setup);
    EXPECT_EQ(shell.call("focus", "stay_on_top").value(), test.restored.overlay_on_top);
  }
}

}  // namespace
}  // namespace quillora
