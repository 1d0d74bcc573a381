// The windows and the dock presence: showing, closing, and the activation policy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake/program_harness.h"
#include "tray/menu_ids.h"

namespace quillora {
namespace {

using fake::ProgramHarness;
namespace menu_id = tray::menu_id;
using shell::DockPresence;
using shell::WindowEvent;
using shell::WindowEventKind;

// A started program with areas, so that only `main` is on screen.
struct Windows : ::testing::Test {
  // The focus is written before the start, so that the program finds its areas as it comes up.
  Windows() {
    program.write_focus(focus::Focus{.areas = {{"A"}, {"B"}}});
    program.start();
  }
  // A window that does not exist gives false as well, so a false result alone does not tell a
  // hidden window from a removed one.
  bool visible(std::string_view label) {
    const auto window = shell().window(label);
    return window && window->visible;
  }
  fake::FakeBackend& shell() { return program.shell(); }
  // Plays the user closing a window. The returned event is as the handlers left it: had none of
  // them held the close back, the fake would have removed the window.
  void close(std::string_view label) {
    const auto event =
        shell().fire_window_event(label, WindowEvent{WindowEventKind::close_requested});
    EXPECT_TRUE(event.close_prevented);
  }

  ProgramHarness program;
};

TEST_F(Windows, ClosingMainHidesItAndOpenBringsTheSamePageBack) {
  close("main");
  EXPECT_FALSE(visible("main"));
  EXPECT_EQ(shell().dock_presence(), DockPresence::hidden);

  // Drops the entries from the start, so that the last check sees only what opening `main` did.
  shell().clear_log();
  shell().fire_menu_event(menu_id::open);
  EXPECT_TRUE(visible("main"));
  EXPECT_TRUE(shell().window("main")->focused);
  EXPECT_EQ(shell().dock_presence(), DockPresence::shown);
  // Shown again, never made anew.
  EXPECT_EQ(shell().log({"create_window"}), std::vector<std::string>{});
}

TEST_F(Windows, OpenRestoresAndFocusesAMinimisedMain) {
  shell().minimize("main");
  shell().fire_menu_event(menu_id::open);
  const auto main = shell().window("main");
  EXPECT_TRUE(main->visible);
  EXPECT_FALSE(main->minimized);
  EXPECT_TRUE(main->focused);
}

TEST_F(Windows, TheOverlayNeverCountsForTheDock) {
  shell().fire_menu_event(menu_id::overlay);
  // Now the overlay is the only window on screen, and it alone must not keep the program in the
  // dock.
  close("main");
  EXPECT_TRUE(visible("focus"));
  EXPECT_EQ(shell().dock_presence(), DockPresence::hidden);

  // An ordinary window brings the dock presence back while the overlay is still up.
  shell().fire_menu_event(menu_id::edit);
  EXPECT_TRUE(visible("setup"));
  EXPECT_EQ(shell().dock_presence(), DockPresence::shown);

  close("setup");
  EXPECT_FALSE(visible("setup"));
  EXPECT_EQ(shell().dock_presence(), DockPresence::hidden);
}

TEST_F(Windows, ClosingTheOverlayLeavesTheDockToTheOtherWindows) {
  shell().fire_menu_event(menu_id::overlay);
  close("focus");
  EXPECT_FALSE(visible("focus"));
  EXPECT_TRUE(visible("main"));
  EXPECT_EQ(shell().dock_presence(), DockPresence::shown);
}

TEST_F(Windows, AFailedVisibilityQueryCountsAsHidden) {
  // Only the backend's query fails; the window's state is untouched. So visible(), which reads
  // that state directly, still gives true, while the program, which has to ask, takes `main` for
  // hidden.
  shell().inject_failure("is_visible", "main");
  shell().fire_menu_event(menu_id::overlay);  // any show updates the dock presence
  EXPECT_TRUE(visible("main"));
  EXPECT_EQ(shell().dock_presence(), DockPresence::hidden);
}

TEST_F(Windows, SetupClosedFromItsPageIsHiddenAndThePolicySetEveryTime) {
  shell().fire_menu_event(menu_id::edit);
  shell().clear_log();
  shell().call("setup", "close_setup");
  EXPECT_FALSE(visible("setup"));
  EXPECT_TRUE(visible("main"));
  EXPECT_EQ(shell().dock_presence(), DockPresence::shown);
  // Already hidden: the policy is set again all the same.
  shell().call("setup", "close_setup");
  // One entry for each call. The hidden event that the first call causes has run before call()
  // returns, and it adds no third entry.
  EXPECT_EQ(shell().log({"set_dock_presence"}),
            std::vector<std::string>(2, "set_dock_presence shown"));
}

TEST_F(Windows, AFailureToBringAWindowForwardIsIgnoredAndThePolicyStillSet) {
  close("main");
  // The call is logged but fails before it changes anything, so `main` stays hidden and the policy
  // follows what is really on screen.
  shell().inject_failure("bring_forward", "main");
  shell().clear_log();
  shell().fire_menu_event(menu_id::open);
  EXPECT_FALSE(visible("main"));
  EXPECT_EQ(shell().log({"set_dock_presence"}),
            std::vector<std::string>{"set_dock_presence hidden"});
  EXPECT_TRUE(shell().loop_running());
}

TEST_F(Windows, ACloseIsHeldBackAlsoWhenHidingFails) {
  // The window stays up when hiding fails, so the dock stays shown. The helper close() checks that
  // the event was held back all the same.
  shell().inject_failure("hide", "main");
  shell().clear_log();
  close("main");
  EXPECT_TRUE(visible("main"));
  EXPECT_EQ(shell().log({"set_dock_presence"}),
            std::vector<std::string>{"set_dock_presence shown"});
}

TEST_F(Windows, MovingFocusingOrRescalingOnlyReappliesTheOverlay) {
  const WindowEventKind kinds[] = {WindowEventKind::moved, WindowEventKind::keyboard_focus_changed,
                                   WindowEventKind::scale_factor_changed};
  for (const auto kind : kinds) {
    for (const char* label : {"main", "setup", "focus"}) {
      // Cleared for each pair, because the check below compares the whole log: one more recorded
      // call of whatever kind would fail it.
      shell().clear_log();
      const auto event = shell().fire_window_event(label, WindowEvent{kind});
      EXPECT_FALSE(event.close_prevented);
      const bool overlay = std::string_view(label) == "focus";
      // Moving `main` only starts the wait before its geometry is saved (the first time).
      const bool main_moved = std::string_view(label) == "main" && kind == WindowEventKind::moved;
      const auto expected = overlay      ? std::vector<std::string>{"set_placement focus overlay"}
                            : main_moved ? std::vector<std::string>{"add_timer 500"}
                                         : std::vector<std::string>{};
      EXPECT_EQ(shell().log(), expected) << label << " " << static_cast<int>(kind);
    }
  }
  // Neither kind reapplies the overlay. Firing `destroyed` removes nothing here, as the fake drops
  // a window only after a close that was not held back.
  for (const auto kind : {WindowEventKind::resized, WindowEventKind::destroyed}) {
    shell().clear_log();
    shell().fire_window_event("focus", WindowEvent{kind});
    EXPECT_EQ(shell().log(), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace quillora
