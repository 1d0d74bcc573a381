// The page commands as the setup page calls them: names, argument conversion, results.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "focus/json.h"
#include "shell/invoke.h"
#include "support/fake/program_harness.h"

namespace quillora {
namespace {

using fake::ProgramHarness;
using nlohmann::json;

const focus::Focus three_areas{.areas = {{"Deep work"}, {"Email"}, {"Exercise"}}, .current = 1};

// A started program; calls come from the setup page with arguments as the page's JSON text.
struct Started {
  // Passing nullopt leaves the focus file out, so the program starts on its default record. The
  // baseline is read after the start and the log cleared last, so whatever the start itself writes
  // or logs is not blamed on the call under test.
  explicit Started(const std::optional<focus::Focus>& focus = three_areas) {
    if (focus) program.write_focus(*focus);
    program.start();
    written = program.read_focus_file();
    program.shell().clear_log();
  }
  // Takes text rather than a json value, so that spellings such as `1.0`, `1e0` and `-0` reach the
  // argument conversion just as a page would write them.
  Result<json> call(std::string name, std::string_view args = "{}") {
    return program.shell().call_with_text("setup", std::move(name), args);
  }
  // Nothing was saved and the tray item was left alone.
  void expect_untouched() {
    // Saves run off the main thread. Without this wait a wrongly queued save could land after the
    // comparison and go unnoticed.
    program.state().writer->flush();
    EXPECT_EQ(program.read_focus_file(), written);
    EXPECT_EQ(program.shell().log({"app_config_dir", "present_tray", "hide", "set_placement"}),
              std::vector<std::string>{});
    // The flag is on after every start, so a refused set_stay_on_top that still took effect would
    // show here as false.
    EXPECT_TRUE(program.state().stay_on_top.load());
  }

  ProgramHarness program;
  std::optional<std::string> written;
};

TEST(Commands, GetFocusWithoutAFocusFileAnswersTheDefaultRecord) {
  Started started(std::nullopt);
  const auto answer = started.call("get_focus");
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_EQ(answer->dump(), R"({"areas":[],"current":0,"rotate":true})");
  started.expect_untouched();
}

TEST(Commands, RecordsReachThePageInExactlyTheCompactForm) {
  // Quotes, backslashes, control characters, U+007F, a solidus and non-ASCII text.
  const focus::Focus tricky{
      .areas = {{"say \"hi\" \\ now"}, {"tab\there\x01\x1f"}, {"\x7f/ \xC3\xA9\xE2\x80\xA6"}},
      .current = 18446744073709551615u,
      .rotate = false};
  Started started(tricky);
  const auto answer = started.call("get_focus");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->dump(), focus::to_compact_json(tricky));
}

TEST(Commands, IllTypedOrMissingArgumentsAreRefusedAndChangeNothing) {
  struct Case {
    const char* command;
    const char* args;
    // The argument the error has to name. Only the start of the message is compared, so the reason
    // that follows may be worded freely.
    const char* key;
  };
  // The number 18446744073709551616 is 2^64, one more than the index can hold, and is refused
  // rather than wrapped to 0. Whole values written as `1.0` or `1e0` are refused too, and keys are
  // case-sensitive: `Index` counts as a missing `index`.
  const Case cases[] = {
      {"select_area", R"({"index": -1})", "index"},
      {"select_area", R"({"index": -0})", "index"},  // minus zero, as the file reads it
      {"select_area", R"({"index": "1"})", "index"},
      {"select_area", R"({"index": 1.0})", "index"},
      {"select_area", R"({"index": 1e0})", "index"},
      {"select_area", R"({"index": 18446744073709551616})", "index"},
      {"select_area", R"({"index": true})", "index"},
      {"select_area", R"({"index": null})", "index"},
      {"select_area", R"({"index": [1]})", "index"},
      {"select_area", R"({})", "index"},
      {"select_area", R"({"Index": 1})", "index"},
      {"set_rotate", R"({})", "rotate"},
      {"set_rotate", R"({"rotate": 0})", "rotate"},
      {"set_rotate", R"({"rotate": "false"})", "rotate"},
      {"set_rotate", R"({"rotate": null})", "rotate"},
      {"set_focus_areas", R"({"names": null})", "names"},
      {"set_focus_areas", R"({"names": [1]})", "names"},
      {"set_focus_areas", R"({"names": ["A", null]})", "names"},
      {"set_focus_areas", R"({"names": "A"})", "names"},
      {"set_focus_areas", R"({"names": {"0": "A"}})", "names"},
      {"set_focus_areas", R"({})", "names"},
      {"set_stay_on_top", R"({"enabled": 1})", "enabled"},
      {"set_stay_on_top", R"({"enabled": "false"})", "enabled"},
      {"set_stay_on_top", R"({"enabled": null})", "enabled"},
      {"set_stay_on_top", R"({"rotate": false})", "enabled"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.args);
    // A fresh program for each case, so that a change slipping through in one cannot hide or cause
    // a failure in the next.
    Started started;
    const auto answer = started.call(c.command, c.args);
    ASSERT_FALSE(answer);
    // The shell's argument error, naming the key and the command.
    EXPECT_TRUE(
        answer.error().message.starts_with(shell::argument_error(c.command, c.key, "").message))
        << answer.error().message;
    started.expect_untouched();
  }
}

TEST(Commands, SelectAreaAcceptsEveryIndexWithin64BitsAndAnswersNull) {
  struct Case {
    const char* args;
    // The current area after the call. The program starts at 1, so 1 means the selection stayed
    // where it was.
    std::uint64_t current;
  };
  const Case cases[] = {
      {R"({"index": 2})", 2},
      {R"({"index": 0, "extra": "ignored"})", 0},
      {R"({"index": 9})", 1},  // past the end: nothing changes, yet it is saved
      {R"({"index": 18446744073709551615})", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    Started started;
    const auto answer = started.call("select_area", c.args);
    ASSERT_TRUE(answer) << answer.error().message;
    EXPECT_EQ(*answer, json(nullptr));
    focus::Focus expected = three_areas;
    expected.current = c.current;
    EXPECT_TRUE(started.program.saved(expected));
  }
}

TEST(Commands, SetRotateStoresTheFlag) {
  Started started;
  EXPECT_EQ(started.call("set_rotate", R"({"rotate": false})").value(), json(nullptr));
  focus::Focus expected = three_areas;
  // The record starts with rotate on, its default, so false can only come from the call.
  expected.rotate = false;
  EXPECT_TRUE(started.program.saved(expected));
}

TEST(Commands, SetFocusAreasAnswersTheRecordAfterTheChange) {
  {
    // Rotate is off beforehand to show that replacing the areas leaves the flag alone, while the
    // current index drops from 1 to 0 because no area is left.
    focus::Focus unrotated = three_areas;
    unrotated.rotate = false;
    Started started(unrotated);
    const auto answer = started.call("set_focus_areas", R"({"names": []})");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->dump(), R"({"areas":[],"current":0,"rotate":false})");
    EXPECT_EQ(started.program.shell().tray("quillora-focus")->title, "Set focus");
  }
  {
    Started started;
    // Eight names go in and five areas come out. " One " is trimmed, the empty and the blank name
    // are dropped, and "Six" falls away as the sixth of those left. The forty-character name is
    // cut to its first 32 characters; the cut comes after the trimming, so the space at its end
    // stays. The current index 1 is still valid and now means "Two".
    const auto answer = started.call(
        "set_focus_areas",
        R"({"names": [" One ", "", "Two", "   ", "A name of forty characters, far too long", "Four", "Five", "Six"]})");
    ASSERT_TRUE(answer);
    EXPECT_EQ(
        answer->dump(),
        R"({"areas":[{"name":"One"},{"name":"Two"},{"name":"A name of forty characters, far "},)"
        R"({"name":"Four"},{"name":"Five"}],"current":1,"rotate":true})");
    // The answer and the file must hold the same record, and the file is only up to date once the
    // writer has finished.
    started.program.state().writer->flush();
    EXPECT_EQ(answer->dump(), focus::to_compact_json(*started.program.focus_on_disk()));
  }
}

TEST(Commands, CloseSetupHidesTheSetupWindowAndAnswersNull) {
  Started started(std::nullopt);  // no areas: setup is on screen
  auto& shell = started.program.shell();
  ASSERT_TRUE(shell.window("setup")->visible);
  EXPECT_EQ(started.call("close_setup").value(), json(nullptr));
  EXPECT_FALSE(shell.window("setup")->visible);
  // The log keeps the order of operations, so this also checks that the window is hidden before
  // the dock presence is set.
  EXPECT_EQ(shell.log({"hide", "set_dock_presence"}),
            (std::vector<std::string>{"hide setup", "set_dock_presence shown"}));
}

TEST(Commands, NamesAreMatchedExactlyAndWhole) {
  // Near misses of real names: other case, a space at either end, a letter short or over, and
  // nothing at all. None may be trimmed, folded or completed into a match.
  for (const char* name : {"Get_focus", "GET_FOCUS", "get_focus ", " get_focus", "get_foc",
                           "get_focusx", "", "stay_on_top2", "close", "shell_get_focus"}) {
    SCOPED_TRACE(std::string("'") + name + "'");
    Started started;
    const auto answer = started.call(name);
    ASSERT_FALSE(answer);
    // The setup page is allowed to call commands, so an unknown name is reported as not found; a
    // remote page gets a refusal instead.
    EXPECT_EQ(answer.error().message, shell::not_found_error(name).message);
    started.expect_untouched();
  }
}

}  // namespace
}  // namespace quillora
