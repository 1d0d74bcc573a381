// What the tray menu's entries do, and how the item follows the record.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "shell/app.h"
#include "support/fake/program_harness.h"
#include "tray/menu_ids.h"
#include "tray/tray_item.h"

namespace quillora {
namespace {

using fake::ProgramHarness;
namespace menu_id = tray::menu_id;

// The current area is 0 here, so a case below that expects 0 means the selection did not move.
const focus::Focus three_areas{.areas = {{"Deep work"}, {"Email"}, {"Exercise"}}, .current = 0};

TEST(MenuEvent, AreaIdsSelectByTheIndexAfterThePrefixOrAreIgnored) {
  struct Case {
    std::string id;
    std::optional<std::uint64_t> current;  // nothing: ignored, no save and no refresh
  };
  // The index may carry one plus sign and leading zeros, so `area:0002` means 2. A second sign, a
  // minus, spaces or a fraction make the id invalid. 18446744073709551615 is 2^64 - 1 and still
  // parses, landing past the end; one more overflows and the event is ignored. The prefix is
  // case-sensitive.
  const Case cases[] = {
      {"area:1", 1},
      {"area:+2", 2},
      {"area:0002", 2},
      {"area:0", 0},  // the area already current is selected again
      {"area:3", 0},  // past the end: nothing changes, yet saved and refreshed
      {"area:18446744073709551615", 0},
      {"area:", std::nullopt},
      {"area:+", std::nullopt},
      {"area:++1", std::nullopt},
      {"area:-1", std::nullopt},
      {"area:x1", std::nullopt},
      {"area: 1", std::nullopt},
      {"area:1 ", std::nullopt},
      {"area:1.0", std::nullopt},
      {"area:18446744073709551616", std::nullopt},
      {"area:99999999999999999999999", std::nullopt},
      {"Area:1", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    ProgramHarness program;
    program.write_focus(three_areas);
    program.start();
    auto& shell = program.shell();
    const auto before = program.read_focus_file();
    // With the file gone, a save shows as the file coming back, even when the saved record equals
    // the old one, as for `area:0` and `area:3`.
    std::filesystem::remove(program.focus_file());
    shell.clear_log();

    shell.fire_menu_event(c.id);

    if (!c.current) {
      // Waits for any save under way, so that a missing file really means none was made.
      program.state().writer->flush();
      EXPECT_FALSE(program.read_focus_file());
      EXPECT_EQ(shell.log(), std::vector<std::string>{});
      continue;
    }
    focus::Focus expected = three_areas;
    expected.current = *c.current;
    EXPECT_TRUE(program.saved(expected));
    // One event gives exactly one presentation, also when the record did not change.
    EXPECT_EQ(shell.log({"present_tray"}).size(), 1u);
    const auto menu = shell.tray("quillora-focus")->menu;
    for (const auto& item : menu.items) {
      // The rotate entry has a check mark of its own and is left out. Among the areas just the
      // current one may be checked: after `area:0002` that is the entry with the id `area:2`.
      if (item.id.starts_with(menu_id::area_prefix)) {
        EXPECT_EQ(item.checked, item.id == tray::area_id(*c.current)) << item.id;
      }
    }
  }
}

TEST(MenuEvent, RotateInvertsTheStoredFlagEachTime) {
  ProgramHarness program;
  program.write_focus(three_areas);
  program.start();
  auto& shell = program.shell();
  // Rotate starts on, so three clicks give off, on, off. The event carries nothing but the entry's
  // id, so each new value has to come from the stored record.
  for (const bool expected : {false, true, false}) {
    shell.fire_menu_event(menu_id::rotate);
    focus::Focus record = three_areas;
    record.rotate = expected;
    EXPECT_TRUE(program.saved(record));
    const auto menu = shell.tray("quillora-focus")->menu;
    const auto rotate = std::find_if(menu.items.begin(), menu.items.end(),
                                     [](const auto& item) { return item.id == menu_id::rotate; });
    // Stops the test before the end iterator would be dereferenced below.
    ASSERT_NE(rotate, menu.items.end());
    EXPECT_EQ(rotate->checked, expected);
  }
}

TEST(MenuEvent, WindowEntriesShowTheirWindowsAndOtherIdsDoNothing) {
  struct Case {
    std::string_view id;
    const char* shown;  // null: nothing at all happens
  };
  // Ids are compared whole and by case, so `Quit`, `openn` and an id with a trailing space match
  // nothing. The heading and the no-areas entry have ids of their own but no action.
  const Case cases[] = {
      {menu_id::edit, "setup"},
      {menu_id::open, "main"},
      {menu_id::overlay, "focus"},
      {menu_id::heading, nullptr},
      {menu_id::no_areas, nullptr},
      {"Quit", nullptr},
      {"rotate ", nullptr},
      {"", nullptr},
      {"area", nullptr},
      {"openn", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    ProgramHarness program;
    program.write_focus(three_areas);
    program.start();
    auto& shell = program.shell();
    // Main is asked to close first, so that the `open` case has to bring it back instead of
    // finding it already on screen.
    shell.fire_window_event("main",
                            shell::WindowEvent{.kind = shell::WindowEventKind::close_requested});
    // Removed only after the start and the close request, so that a file found later can only come
    // from the menu event.
    std::filesystem::remove(program.focus_file());
    shell.clear_log();

    shell.fire_menu_event(c.id);
    if (!c.shown) {
      EXPECT_EQ(shell.log(), std::vector<std::string>{});
      // An ignored id must not end the program either, which the log alone might not tell.
      EXPECT_TRUE(shell.loop_running());
      continue;
    }
    const auto window = shell.window(c.shown);
    EXPECT_TRUE(window->visible);
    EXPECT_TRUE(window->focused);
    program.state().writer->flush();
    EXPECT_FALSE(program.read_focus_file());  // no change, so no save
    EXPECT_EQ(shell.log({"present_tray"}), std::vector<std::string>{});
  }
}

TEST(TrayItem, APresentationKeepsTheOldMenuWhenANewOneCannotBeMade) {
  ProgramHarness program;
  program.write_focus(three_areas);
  program.start();
  auto& shell = program.shell();
  const auto menu_before = shell.tray("quillora-focus")->menu;

  // Only the making of the menu fails. Title and tooltip still move on to the new area, while the
  // old menu stays, with its check mark on area 0.
  shell.inject_failure("create_menu");
  shell.fire_menu_event(tray::area_id(2));
  const auto tray = shell.tray("quillora-focus");
  EXPECT_EQ(tray->title, "Exercise");
  EXPECT_NE(tray->tooltip.find("\u25B8 Exercise"), std::string::npos);
  EXPECT_EQ(tray->menu, menu_before);
  focus::Focus expected = three_areas;
  expected.current = 2;
  // The save does not depend on the tray: the new record reaches the disk although its menu could
  // not be made.
  EXPECT_TRUE(program.saved(expected));
}

TEST(TrayItem, AFailedPresentationIsLeftBehindByTheNextChange) {
  ProgramHarness program;
  program.write_focus(three_areas);
  program.start();
  auto& shell = program.shell();
  // Here the presentation itself fails, so the title stays at area 0 while the record has already
  // moved to area 1.
  shell.inject_failure("present_tray");
  shell.fire_menu_event(tray::area_id(1));
  EXPECT_EQ(shell.tray("quillora-focus")->title, "Deep work");
  shell.clear_failure("present_tray");
  // Each presentation carries the whole state of the record, so the missed one need not be
  // repeated: the title goes from "Deep work" straight to "Exercise".
  shell.fire_menu_event(tray::area_id(2));
  EXPECT_EQ(shell.tray("quillora-focus")->title, "Exercise");
}

TEST(TrayItem, PresentingBeforeBuildDoesNothingAndBuildWithoutAnIconSetsNone) {
  auto backend = fake::FakeBackend::create();
  const shell::App app(backend);
  // There is no tray item yet, and presenting must not create one or report to the backend.
  tray::present(app, three_areas);
  EXPECT_EQ(backend->log(), std::vector<std::string>{});

  // No configuration was built, so the fake has no default window icon.
  const auto built = tray::build(app, three_areas);
  ASSERT_TRUE(built);
  const auto item = backend->tray("quillora-focus");
  EXPECT_FALSE(item->icon);
  EXPECT_EQ(item->title, "Deep work");
  EXPECT_TRUE(item->menu_on_left_click);
}

// Checked by the shell's handle for every backend: a menu whose entries a click could not
// tell apart never reaches one.
TEST(TrayMenu, EveryEntryButASeparatorNeedsAnIdOfItsOwn) {
  using Kind = shell::MenuItem::Kind;
  // The text has a default because it matters in one case only: an entry without an id can be
  // named in the error by nothing but its text.
  const auto entry = [](Kind kind, std::string id, std::string text = "An entry") {
    shell::MenuItem item;
    item.kind = kind;
    item.id = std::move(id);
    item.text = std::move(text);
    return item;
  };
  struct Case {
    const char* what;
    std::vector<shell::MenuItem> items;
    const char* error;  // null: the menu is made
  };
  // The first case has two separators with equal, empty ids, so separators must be skipped by both
  // the missing-id and the duplicate check. In the last case the repeated id belongs to entries of
  // different kinds, with a separator between them, and still counts as a duplicate.
  const Case cases[] = {
      {"distinct ids, separators without one",
       {entry(Kind::plain, "a"), entry(Kind::separator, ""), entry(Kind::check, "b"),
        entry(Kind::separator, "")},
       nullptr},
      {"no entries", {}, nullptr},
      {"an id missing",
       {entry(Kind::plain, "a"), entry(Kind::check, "", "Rotate")},
       "menu item `Rotate` has no id"},
      {"an id twice",
       {entry(Kind::plain, "a"), entry(Kind::separator, ""), entry(Kind::check, "a")},
       "menu item id `a` is used twice"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto backend = fake::FakeBackend::create();
    const auto menu = shell::App(backend).create_menu(c.items);
    if (!c.error) {
      ASSERT_TRUE(menu) << menu.error().message;
      EXPECT_EQ(menu->items, c.items);
      continue;
    }
    ASSERT_FALSE(menu);
    EXPECT_EQ(menu.error().message, c.error);
    // The check comes before the backend is asked, so a rejected menu leaves no create_menu in its
    // log.
    EXPECT_EQ(backend->log({"create_menu"}), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace quillora
