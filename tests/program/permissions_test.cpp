// Which pages may call what, decided before any handler runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/permissions_policy.h"
#include "shell/builtins.h"
#include "shell/invoke.h"
#include "support/fake/program_harness.h"
#include "tray/menu_ids.h"

namespace quillora {
namespace {

using fake::ProgramHarness;
namespace menu_id = tray::menu_id;
using nlohmann::json;

struct Permissions : ::testing::Test {
  // Two areas with the first one current, so that selecting index 1 or clearing the list would be
  // a visible change. The file is read and the log cleared after the start, which makes them the
  // baseline for "nothing happened".
  Permissions() {
    program.write_focus(focus::Focus{.areas = {{"A"}, {"B"}}});
    program.start();
    written = program.read_focus_file();
    program.shell().clear_log();
  }
  ProgramHarness program;
  std::optional<std::string> written;
};

TEST_F(Permissions, TheSetupPageMayCallTheProgramsCommands) {
  auto& shell = program.shell();
  const auto focus = shell.call("setup", "get_focus");
  ASSERT_TRUE(focus) << focus.error().message;
  EXPECT_EQ((*focus)["areas"].size(), 2u);

  // With areas on file the setup window need not be on screen, so the menu opens it first;
  // otherwise its being hidden afterwards would prove nothing.
  shell.fire_menu_event(menu_id::edit);
  ASSERT_TRUE(shell.call("setup", "close_setup"));
  EXPECT_FALSE(shell.window("setup")->visible);
}

TEST_F(Permissions, RemotePagesAreRefusedBeforeAnyHandlerRuns) {
  auto& shell = program.shell();
  struct Case {
    const char* window;
    const char* name;
    json args;
  };
  // The three commands with arguments would each change the record or the stay-on-top flag if
  // their handlers ran, which the checks after the loop would catch. The unknown name gets the
  // same refusal as the real ones, so the answer does not tell a remote page which commands exist.
  const Case cases[] = {
      {"main", "get_focus", json::object()},
      {"main", "select_area", {{"index", 1}}},
      {"focus", "set_stay_on_top", {{"enabled", false}}},
      {"focus", "set_focus_areas", {{"names", json::array()}}},
      {"setup", "close_setup", json::object()},  // a remote page in the setup window
      {"main", "no_such_command", json::object()},
      {"main", "shell:window.title", json::object()},
      {"focus", "shell:app.version", json::object()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.window) + " " + c.name);
    const auto answer = shell.call(c.window, c.name, c.args, /*local_page=*/false);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().message, shell::refused_error(c.name).message);
  }
  // A save wrongly started by one of the calls has to finish before the file is compared.
  program.state().writer->flush();
  EXPECT_EQ(program.read_focus_file(), written);
  EXPECT_EQ(shell.log(), std::vector<std::string>{});
  EXPECT_TRUE(program.state().stay_on_top.load());
  EXPECT_EQ(shell.window("focus")->placement, shell::Placement::overlay);
}

TEST_F(Permissions, TheSetupPageMayReadItsWindowButNotHideOrCloseIt) {
  auto& shell = program.shell();
  const auto size = shell.call("setup", "shell:window.inner_size");
  ASSERT_TRUE(size) << size.error().message;
  EXPECT_EQ(*size, (json{{"width", 420}, {"height", 560}}));
  EXPECT_EQ(shell.call("setup", "shell:window.title").value(), "My focus right now");

  // These are refused even to the local page. Hiding the setup window goes through the program's
  // own close_setup command instead.
  for (const char* name :
       {"shell:window.hide", "shell:window.close", "shell:window.show",
        "shell:window.set_always_on_top", "shell:window.start_dragging", "shell:window.set_size"}) {
    const auto answer = shell.call("setup", name);
    ASSERT_FALSE(answer) << name;
    EXPECT_EQ(answer.error().message, shell::refused_error(name).message);
  }
}

TEST(BuiltinOperations, EveryGrantIsAnOperationOfTheShellAndNoneMovesAWindow) {
  for (const auto& granted : granted_builtin_operations()) {
    // Grants are listed by name without the prefix. A misspelt one would otherwise grant nothing
    // without anyone noticing; here it gives a null pointer, and the assertion stops before it is
    // used.
    const auto* operation = shell::find_builtin(granted);
    ASSERT_NE(operation, nullptr) << granted << " is granted but the shell has no such operation";
    EXPECT_FALSE(operation->changes_window_placement) << granted;
  }
}

TEST_F(Permissions, EveryOperationTheShellCarriesOutRunsOnlyWhereGranted) {
  auto& shell = program.shell();
  shell.fire_menu_event(menu_id::edit);
  ASSERT_TRUE(shell.window("setup")->visible);
  const auto granted = granted_builtin_operations();
  // Goes through the shell's own table, so an operation added there is covered without a change
  // here.
  for (const auto& operation : shell::builtin_operations()) {
    const std::string name = std::string(shell::builtin_prefix) + std::string(operation.name);
    SCOPED_TRACE(name);
    // A remote page never reaches any of them.
    const auto remote = shell.call("main", name, json::object(), /*local_page=*/false);
    ASSERT_FALSE(remote);
    EXPECT_EQ(remote.error().message, shell::refused_error(name).message);
    const auto local = shell.call("setup", name);
    // The grant is checked before anything else: an operation that is neither granted nor
    // implemented is refused, not called unsupported. One that is granted and has a `run` must
    // succeed with no arguments at all.
    if (!granted.contains(operation.name)) {
      ASSERT_FALSE(local);
      EXPECT_EQ(local.error().message, shell::refused_error(name).message);
    } else if (!operation.run) {
      ASSERT_FALSE(local);
      EXPECT_EQ(local.error().message, shell::unsupported_error(name).message);
    } else {
      EXPECT_TRUE(local) << local.error().message;
    }
  }
  // The window was opened before the loop so that a hide or close getting through would be seen
  // here.
  EXPECT_TRUE(shell.window("setup")->visible) << "nothing a page called hid or closed it";
}

}  // namespace
}  // namespace quillora
