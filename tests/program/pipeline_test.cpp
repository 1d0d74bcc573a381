// The change pipeline: every change, effective or not, is shown on the tray at once and
// saved off the main thread; neither the tray nor the disk ever goes back to an older
// record, whichever thread made the change.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "focus/json.h"
#include "support/fake/program_harness.h"

#include "focus/changes.h"
#include "tray/menu.h"
#include "tray/menu_ids.h"
#include "tray/texts.h"

namespace quillora {
namespace {

using fake::ProgramHarness;
namespace menu_id = tray::menu_id;
using nlohmann::json;

focus::Focus three_areas() {
  return focus::Focus{.areas = {{"Deep work"}, {"Email"}, {"Exercise"}}, .current = 1};
}

struct PipelineCase {
  const char* name;
  std::function<void(fake::FakeBackend&)> act;
  focus::Focus expected;
};

TEST(Pipeline, EveryChangeSavesAndRefreshesAlsoWhenNothingChanged) {
  const auto with = [](auto edit) {
    focus::Focus focus = three_areas();
    edit(focus);
    return focus;
  };
  const PipelineCase cases[] = {
      {"menu area:2", [](auto& shell) { shell.fire_menu_event(tray::area_id(2)); },
       with([](auto& f) { f.current = 2; })},
      {"menu area past the end", [](auto& shell) { shell.fire_menu_event(tray::area_id(3)); },
       three_areas()},
      {"menu rotate", [](auto& shell) { shell.fire_menu_event(menu_id::rotate); },
       with([](auto& f) { f.rotate = false; })},
      {"select_area 0",
       [](auto& shell) {
         shell.call("setup", "select_area", {{"index", 0}});
       },
       with([](auto& f) { f.current = 0; })},
      {"select_area past the end",
       [](auto& shell) {
         shell.call("setup", "select_area", {{"index", 9}});
       },
       three_areas()},
      {"set_rotate to the value held",
       [](auto& shell) {
         shell.call("setup", "set_rotate", {{"rotate", true}});
       },
       three_areas()},
      {"set_focus_areas",
       [](auto& shell) {
         shell.call("setup", "set_focus_areas", {{"names", {" Write ", "", "Read"}}});
       },
       with([](auto& f) {
         f.areas = {{"Write"}, {"Read"}};
       })},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramHarness program;
    program.write_focus(three_areas());
    program.start();
    auto& shell = program.shell();
    std::filesystem::remove(program.focus_file());
    shell.clear_log();

    c.act(shell);

    // The tray shows the new record at once, title, tooltip and menu as one.
    const auto tray = shell.tray("quillora-focus");
    EXPECT_EQ(tray->title, tray::title_for(c.expected).value_or("Set focus"));
    EXPECT_EQ(tray->tooltip, tray::tooltip_for(c.expected));
    EXPECT_EQ(tray->badge, tray::badge_for(c.expected));
    EXPECT_EQ(tray->menu.items, tray::menu_items(c.expected));
    EXPECT_EQ(shell.log({"present_tray"}).size(), 1u);
    // The file follows, written whole, from a directory asked afresh.
    EXPECT_TRUE(program.saved(c.expected));
    EXPECT_EQ(program.read_focus_file(), focus::to_file_json(c.expected));
    EXPECT_TRUE(fake::eventually([&] { return !shell.log({"app_config_dir"}).empty(); }));
  }
}

TEST(Pipeline, AFailedSaveKeepsTheChangeInMemoryAndInTheTray) {
  ProgramHarness program;
  program.write_focus(three_areas());
  program.start();
  auto& shell = program.shell();
  // A plain file where the directory should be: every save fails.
  std::filesystem::remove_all(program.config_dir());
  std::ofstream(program.config_dir()) << "not a directory";

  EXPECT_EQ(shell.call("setup", "select_area", {{"index", 2}}).value(), json(nullptr));
  EXPECT_EQ(shell.tray("quillora-focus")->title, "Exercise");
  const auto focus = shell.call("setup", "get_focus").value();
  EXPECT_EQ(focus["current"], 2);
  program.state().writer->flush();
  EXPECT_TRUE(std::filesystem::is_regular_file(program.config_dir()));
}

TEST(Pipeline, AHeldSaveNeverLetsAnOlderRecordOntoTheDisk) {
  ProgramHarness program;
  program.write_focus(three_areas());
  program.start();
  auto& shell = program.shell();

  shell.clear_log();
  // The writer is held in its first save, of the first change.
  std::promise<void> held, release;
  auto released = release.get_future().share();
  std::atomic<bool> held_once{false};
  shell.set_config_dir_hook([&] {
    if (held_once.exchange(true)) return;
    held.set_value();
    released.wait();
  });
  shell.fire_menu_event(tray::area_id(0));
  held.get_future().wait();
  shell.fire_menu_event(tray::area_id(1));
  shell.fire_menu_event(tray::area_id(2));
  // The tray did not wait for the disk.
  EXPECT_EQ(shell.tray("quillora-focus")->title, "Exercise");
  release.set_value();

  focus::Focus expected = three_areas();
  expected.current = 2;
  EXPECT_TRUE(program.saved(expected));
  program.state().writer->flush();
  EXPECT_EQ(program.focus_on_disk(), expected);
  EXPECT_EQ(shell.log({"app_config_dir"}).size(), 2u) << "the held save, then only the newest";
}

TEST(Pipeline, TheTrayNeverGoesBackToAnOlderCopyWhenTwoChangesRace) {
  ProgramHarness program;
  program.write_focus(three_areas());
  program.start();
  auto& shell = program.shell();
  auto& service = *program.state().focus;

  // The first change's thread is held after its copy was taken, before the copy reaches
  // the tray; a second change on another thread goes all the way meanwhile.
  std::promise<void> held, release;
  auto released = release.get_future().share();
  std::atomic<std::thread::id> slow_thread{};
  shell.set_post_hook([&] {
    if (std::this_thread::get_id() != slow_thread.load()) return;
    held.set_value();
    released.wait();
  });
  std::thread slow([&] {
    slow_thread = std::this_thread::get_id();
    service.change([](focus::Focus& focus) { focus::select_index(focus, 0); });
  });
  held.get_future().wait();
  std::thread([&] {
    service.change([](focus::Focus& focus) { focus::select_index(focus, 2); });
  }).join();
  shell.on_main_thread([] {});  // the newer copy is on the tray
  release.set_value();
  slow.join();
  shell.on_main_thread([] {});  // and the older one has had its chance

  focus::Focus expected = three_areas();
  expected.current = 2;
  const auto tray = shell.tray("quillora-focus");
  EXPECT_EQ(tray->title, "Exercise");
  EXPECT_EQ(tray->badge, "3");
  EXPECT_EQ(tray->tooltip, tray::tooltip_for(expected));
  EXPECT_EQ(tray->menu.items, tray::menu_items(expected));
  EXPECT_TRUE(program.saved(expected));
}

TEST(Pipeline, TwoThreadsChangingAtOnceLeaveTheLastRecordOnDiskAndOnTheTray) {
  ProgramHarness program;
  program.write_focus(three_areas());
  program.start();
  auto& service = *program.state().focus;

  std::thread selecting([&] {
    for (int i = 0; i < 100; ++i)
      service.change([i](focus::Focus& focus) { focus::select_index(focus, i % 3); });
  });
  std::thread toggling([&] {
    for (int i = 0; i < 100; ++i)
      service.change(focus::toggle_rotation);
  });
  selecting.join();
  toggling.join();

  const focus::Focus in_memory = service.snapshot().focus;
  EXPECT_EQ(in_memory.current, 0u);  // 99 % 3
  EXPECT_TRUE(in_memory.rotate);     // toggled an even number of times
  program.state().writer->flush();
  EXPECT_EQ(program.focus_on_disk(), in_memory);
  EXPECT_FALSE(std::filesystem::exists(program.config_dir() / "focus.json.tmp"));
  program.shell().on_main_thread([] {});
  EXPECT_EQ(program.shell().tray("quillora-focus")->menu.items, tray::menu_items(in_memory));
}

TEST(Pipeline, SetFocusAreasAnswersTheRecordAfterItsChange) {
  ProgramHarness program;
  program.write_focus(focus::Focus{.areas = {{"A"}, {"B"}}, .current = 1, .rotate = false});
  program.start();
  EXPECT_EQ(program.shell().call("setup", "set_focus_areas", {{"names", json::array()}}).value(),
            json::parse(R"({"areas":[],"current":0,"rotate":false})"));
}

}  // namespace
}  // namespace quillora
