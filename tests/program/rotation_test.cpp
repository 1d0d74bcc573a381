// Automatic rotation, driven by the shell's time: a step every 90 seconds while rotation
// is on and there are at least two areas.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/fake/program_harness.h"

namespace quillora {
namespace {

using fake::ProgramHarness;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Drives rotation by moving the shell's time forward, so no test waits in real time. Each test
// puts a focus file in place, starts the program and reads the tray title to learn which area is
// current. The shared list begins on its last area, index 2, so the first step has to wrap to
// index 0. Where nothing should happen, the log is cleared after start-up and then searched for
// tray updates and for the directory lookups that go with a save.
const focus::Focus three_areas{.areas = {{"Deep work"}, {"Email"}, {"Exercise"}}, .current = 2};

std::string title(fake::FakeBackend& shell) {
  return shell.tray("quillora-focus")->title;
}

TEST(Rotation, StepsEveryNinetySecondsFromTheLastAreaToTheFirst) {
  ProgramHarness program;
  program.write_focus(three_areas);
  program.start();
  auto& shell = program.shell();

  // One millisecond short of the period, so no step yet. The loop's first 90 seconds then end at
  // 179.999 s and cross just one boundary.
  shell.advance(seconds(89) + milliseconds(999));
  EXPECT_EQ(title(shell), "Exercise");
  std::vector<std::string> seen;
  for (int step = 0; step < 3; ++step) {
    shell.advance(seconds(90));
    seen.push_back(title(shell));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"Deep work", "Email", "Exercise"}));
  focus::Focus expected = three_areas;
  expected.current = 2;
  EXPECT_TRUE(program.saved(expected));
}

TEST(Rotation, NeverTouchesOneAreaButTakesUpALongerListAtOnce) {
  ProgramHarness program;
  program.write_focus(focus::Focus{.areas = {{"Only"}}, .current = 0});
  program.start();
  auto& shell = program.shell();
  const auto written = program.read_focus_file();
  shell.clear_log();

  // Twenty periods: never a save, never a change of the tray.
  shell.advance(seconds(90) * 20);
  EXPECT_EQ(shell.log({"present_tray", "app_config_dir"}), std::vector<std::string>{});
  EXPECT_EQ(program.read_focus_file(), written);

  // With three areas the next period advances.
  shell.call("setup", "set_focus_areas", {{"names", {"A", "B", "C"}}});
  // A new list shows its first area at once, without waiting for a period.
  EXPECT_EQ(title(shell), "A");
  shell.advance(seconds(90));
  EXPECT_EQ(title(shell), "B");
}

TEST(Rotation, WaitsWhileOffAndResumesWhenSwitchedOn) {
  ProgramHarness program;
  focus::Focus off = three_areas;
  off.rotate = false;
  program.write_focus(off);
  program.start();
  auto& shell = program.shell();
  shell.clear_log();

  shell.advance(seconds(90) * 5);
  EXPECT_EQ(shell.log({"present_tray", "app_config_dir"}), std::vector<std::string>{});

  // The five idle periods are not made up: one step from index 2 gives "Deep work", where six
  // would end on "Exercise" again.
  shell.call("setup", "set_rotate", {{"rotate", true}});
  shell.advance(seconds(90));
  EXPECT_EQ(title(shell), "Deep work");
}

TEST(Rotation, StartsFromAnIndexPastTheEnd) {
  ProgramHarness program;
  focus::Focus past = three_areas;
  past.current = 7;
  program.write_focus(past);
  program.start();
  auto& shell = program.shell();
  // Index 7 has no area to show, so the fallback title stands although the list is not empty.
  EXPECT_EQ(title(shell), "Set focus");
  shell.advance(seconds(90));
  EXPECT_EQ(title(shell), "Exercise");  // (7 + 1) % 3
}

}  // namespace
}  // namespace quillora
