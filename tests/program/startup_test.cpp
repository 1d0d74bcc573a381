// Start-up, the run-event rule and the process's life: the whole program on the
// in-memory shell.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/program.h"
#include "app/startup.h"
#include "focus/focus.h"
#include "support/fake/program_harness.h"
#include "tray/menu.h"
#include "tray/menu_ids.h"
#include "url/url.h"

namespace quillora {
namespace {

using fake::ProgramHarness;
namespace menu_id = tray::menu_id;
using shell::DockPresence;
using ::testing::UnorderedElementsAre;

// Starts the program on the in-memory shell and checks the windows, tray and dock state it makes,
// then how it answers events and how the process ends. Whatever start-up depends on, such as a
// focus file, TMPDIR or an injected failure, is in place before start. After that the tests act
// through menu, window and navigation events and read the shell's state or its log. Tests that
// look at a saved file first flush the writer or wait for the exit, because a save can still be
// under way when the event has been handled.
focus::Focus three_areas(std::uint64_t current = 0, bool rotate = true) {
  return focus::Focus{
      .areas = {{"Deep work"}, {"Email"}, {"Exercise"}}, .current = current, .rotate = rotate};
}

// A window that does not exist counts as not visible, so false alone does not tell hidden from
// missing. The cast is there only to reach shell() through a const harness.
bool visible(const ProgramHarness& program, std::string_view label) {
  auto& shell = const_cast<ProgramHarness&>(program).shell();
  const auto window = shell.window(label);
  return window && window->visible;
}

TEST(Startup, FirstStartShowsMainAndSetupWithTheFallbackTitle) {
  ProgramHarness program;
  program.start();
  auto& shell = program.shell();

  // The outer result tells whether set-up has run, the inner one whether it succeeded.
  ASSERT_TRUE(shell.setup_result().value());
  EXPECT_TRUE(visible(program, "main"));
  EXPECT_TRUE(visible(program, "setup"));
  EXPECT_FALSE(visible(program, "focus"));
  EXPECT_TRUE(shell.window("setup")->focused);
  EXPECT_EQ(shell.dock_presence(), DockPresence::shown);

  const auto tray = shell.tray("quillora-focus");
  ASSERT_TRUE(tray);
  EXPECT_EQ(tray->title, "Set focus");
  EXPECT_EQ(tray->tooltip, "Quillora \u2014 no focus areas set yet");
  EXPECT_TRUE(tray->menu_on_left_click);
  ASSERT_TRUE(tray->icon);
  EXPECT_EQ(tray->icon, shell.config()->default_window_icon);
  // Nothing is written until the first change.
  EXPECT_FALSE(program.read_focus_file());
}

TEST(Startup, StartWithAreasShowsOnlyMain) {
  ProgramHarness program;
  program.write_focus(three_areas(1));
  program.start();
  auto& shell = program.shell();

  EXPECT_TRUE(visible(program, "main"));
  EXPECT_FALSE(visible(program, "setup"));
  EXPECT_FALSE(visible(program, "focus"));
  EXPECT_EQ(shell.dock_presence(), DockPresence::shown);
  EXPECT_EQ(shell.tray("quillora-focus")->title, "Email");
  // With areas on disk nothing has to be raised: main is visible from its own creation options.
  EXPECT_EQ(shell.log({"bring_forward"}), std::vector<std::string>{});
}

// The record is read before the tray is made: the item shows it from its first moment and
// is never made with a default and corrected after.
TEST(Startup, TheTrayShowsTheRecordOnDiskFromItsFirstMoment) {
  struct Case {
    std::optional<focus::Focus> on_disk;
    const char* title;
  };
  // The second record differs from the defaults in its list, its index and its rotation state, so
  // a tray built from defaults could not pass for it.
  const Case cases[] = {{std::nullopt, "Set focus"}, {three_areas(1, false), "Email"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    ProgramHarness program;
    if (c.on_disk) program.write_focus(*c.on_disk);
    program.start();
    auto& shell = program.shell();

    const auto tray = shell.tray("quillora-focus");
    ASSERT_TRUE(tray);
    EXPECT_EQ(tray->title, c.title);
    // Both sides come from the same menu builder, so this checks which record the menu was built
    // from and not how its entries look. Without a file that is the default record.
    EXPECT_EQ(tray->menu.items, tray::menu_items(c.on_disk.value_or(focus::Focus{})));
    // Both operations are asked for, so an update after the creation would show up as a second
    // entry.
    EXPECT_EQ(shell.log({"create_tray", "present_tray"}),
              std::vector<std::string>{"create_tray quillora-focus"});
  }
}

// Created on top whatever the setting says; start-up applies the setting right after.
TEST(Startup, AppliesTheOverlaysSettingToIt) {
  ProgramHarness program;
  program.start();
  auto& shell = program.shell();
  EXPECT_EQ(shell.window("focus")->placement, shell::Placement::overlay);
  // The placement would be overlay from creation alone. Only the log shows that start-up also
  // applied the setting.
  const auto placed = shell.log({"set_placement"});
  EXPECT_NE(std::ranges::find(placed, "set_placement focus overlay"), placed.end());
}

TEST(Startup, GivesTheShellEveryWindowOptionOfTheTable) {
  ProgramHarness program;
  program.start();
  auto& shell = program.shell();

  const auto main = shell.window("main")->options;
  EXPECT_EQ(main.address.kind, shell::PageAddress::Kind::remote);
  EXPECT_EQ(main.address.value, "https://app.quillora.test/today");
  EXPECT_EQ(main.title, "Quillora");
  ASSERT_TRUE(main.initialization_script);
  // The quotes belong to the search: the address has to stand in the script as a complete string
  // literal.
  EXPECT_NE(main.initialization_script->find("\"https://app.quillora.test/today\""),
            std::string::npos);
  EXPECT_EQ(main.inner_size, (shell::Size{1280, 840}));
  EXPECT_EQ(main.min_inner_size, (shell::Size{720, 560}));
  EXPECT_TRUE(main.resizable);
  EXPECT_TRUE(main.visible);
  EXPECT_EQ(main.placement, shell::Placement::ordinary);
  EXPECT_EQ(main.title_bar_style, shell::TitleBarStyle::standard);
  EXPECT_TRUE(main.notifications);
  EXPECT_FALSE(main.hidden_title);
  ASSERT_TRUE(main.navigation_rule);
  EXPECT_EQ(main.back_home_label, "Back to Quillora");

  const auto overlay = shell.window("focus")->options;
  EXPECT_EQ(overlay.address.value, "https://app.quillora.test/overlay/focus");
  EXPECT_EQ(overlay.title, "Quillora Focus");
  EXPECT_FALSE(overlay.initialization_script);
  EXPECT_EQ(overlay.inner_size, (shell::Size{400, 600}));
  EXPECT_EQ(overlay.min_inner_size, (shell::Size{360, 420}));
  EXPECT_TRUE(overlay.resizable);
  EXPECT_FALSE(overlay.visible);
  EXPECT_EQ(overlay.placement, shell::Placement::overlay);
  EXPECT_TRUE(overlay.notifications);
  EXPECT_EQ(overlay.title_bar_style, shell::TitleBarStyle::transparent);
  EXPECT_TRUE(overlay.hidden_title);
  ASSERT_TRUE(overlay.navigation_rule);

  ASSERT_TRUE(main.unreachable_page);
  // The page is a function of the failure, so one window can give different words for a refused
  // connection and for a crash.
  const std::string unreachable = main.unreachable_page(shell::LoadFailure::refused);
  EXPECT_NE(unreachable.find("https://app.quillora.test/today"), std::string::npos);
  EXPECT_NE(unreachable.find("refused the connection"), std::string::npos);
  EXPECT_NE(unreachable.find("<h1>Quillora can’t be reached</h1>"), std::string::npos);
  EXPECT_NE(unreachable.find(">Try again</button>"), std::string::npos);
  // After repeated crashes: the same look, its own words, and no placeholder left over.
  const std::string crashed = main.unreachable_page(shell::LoadFailure::crashed);
  EXPECT_NE(crashed.find("<title>Quillora stopped unexpectedly</title>"), std::string::npos);
  EXPECT_NE(crashed.find("<h1>Quillora stopped unexpectedly</h1>"), std::string::npos);
  EXPECT_NE(crashed.find(">Reload</button>"), std::string::npos);
  EXPECT_NE(crashed.find("data-reason=\"crashed\""), std::string::npos);
  // These markers are replaced when the page is made. One left in the text would be shown to the
  // user as it stands.
  for (const char* placeholder : {"@HEADLINE@", "@ACTION@", "@REASON@", "@APP_URL_TEXT@"})
    EXPECT_EQ(crashed.find(placeholder), std::string::npos) << placeholder;
  ASSERT_TRUE(overlay.unreachable_page);
  EXPECT_NE(overlay.unreachable_page(shell::LoadFailure::offline)
                .find("\"https://app.quillora.test/overlay/focus\""),
            std::string::npos);

  const auto setup = shell.window("setup")->options;
  // Setup is a local page and does not depend on the site, so it has no page for a site that
  // cannot be reached.
  EXPECT_EQ(setup.address, (shell::PageAddress{shell::PageAddress::Kind::local, "index.html"}));
  EXPECT_FALSE(setup.unreachable_page);
}

TEST(Startup, TopLevelNavigationsStayOnTheirSiteAndTheRestGoesToTheOpener) {
  ProgramHarness program;
  program.start();
  auto& shell = program.shell();

  // Each window opens at most once here: a second open within a second would be dropped.
  const struct {
    const char* window;
    const char* address;
    // Tells the rule that the address is a page of the program's own. Setup may stay on such a
    // page, while main is refused it.
    bool local_page;
    // Matters once the window has refused an address: in these rows nothing reaches the opener
    // without a click.
    bool user_gesture;
    // The answer expected from navigate: true when the window itself may load the address.
    bool stays;
    const char* opened;  // what reaches the opener, or null for nothing
  } rows[] = {
      {"main", "https://app.quillora.test/somewhere?x=1", false, false, true, nullptr},
      {"focus", "https://app.quillora.test/overlay/focus", false, false, true, nullptr},
      // A script's navigation to another site is refused; the user's click goes out.
      {"main", "https://elsewhere.example/a", false, false, false, nullptr},
      {"main", "https://elsewhere.example/a", false, true, false, "https://elsewhere.example/a"},
      // Each window has its own pace; mail keeps only its plain fields.
      {"focus", "mailto:someone@example.com?subject=Hi&attach=/etc/passwd&body=B", false, true,
       false, "mailto:someone@example.com?subject=Hi&body=B"},
      {"main", "steam://run/1", false, true, false, nullptr},  // never reaches the opener
      {"main", "quillora://localhost/index.html", true, true, false, nullptr},
      {"main", "data:text/html,<p>hi</p>", false, true, false, nullptr},
      {"setup", "quillora://localhost/index.html", true, false, true, nullptr},
      {"setup", "https://app.quillora.test/today", false, false, false, nullptr},
      {"setup", "https://app.quillora.test/today", false, true, false,
       "https://app.quillora.test/today"},
      {"setup", "file:///etc/passwd", false, true, false, nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.window) + " " + row.address +
                 (row.user_gesture ? " (clicked)" : " (by script)"));
    // The opener's list grows over all rows, which share one program, so each row is judged by
    // what it adds.
    const auto before = shell.opened().size();
    EXPECT_EQ(shell.navigate(row.window, row.address,
                             {.local_page = row.local_page, .user_gesture = row.user_gesture}),
              row.stays);
    const auto opened = shell.opened();
    // A click is needed but not enough: the steam, data and file addresses open nothing even when
    // clicked, nor does the local page in main. The mail address is compared with its attach field
    // gone and its subject and body kept.
    if (row.opened != nullptr) {
      ASSERT_EQ(opened.size(), before + 1);
      EXPECT_EQ(opened.back(), row.opened);
    } else {
      EXPECT_EQ(opened.size(), before);
    }
  }
}

// One step of start-up that is made to fail, with what must exist by then. The flags follow the
// order of creation: main, the overlay, then the tray. A failing menu therefore leaves both
// windows but no tray.
struct StartupFailure {
  const char* operation;
  const char* subject;
  bool main_created;
  bool focus_created;
  bool tray_created;
};

TEST(Startup, FailsWithTheShellsErrorWhenAWindowOrTheTrayCannotBeMade) {
  const StartupFailure cases[] = {
      {"create_window", "main", false, false, false},
      {"create_window", "focus", true, false, false},
      {"create_menu", "", true, true, false},
      {"create_tray", "quillora-focus", true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.operation) + " " + c.subject);
    ProgramHarness program;
    // Set before start, because the steps that are to fail run during it.
    program.shell().inject_failure(c.operation, c.subject);
    program.start();
    auto& shell = program.shell();

    const auto result = shell.setup_result();
    ASSERT_TRUE(result);
    EXPECT_FALSE(*result);
    EXPECT_EQ(program.wait_for_exit(), 1);  // the shell's failure path
    // What was made before the failing step is still there, and the step that failed leaves
    // nothing behind. When the overlay fails, for instance, main exists and the overlay and tray
    // do not.
    EXPECT_EQ(shell.window("main").has_value(), c.main_created);
    EXPECT_EQ(shell.window("focus").has_value(), c.focus_created);
    EXPECT_EQ(shell.tray("quillora-focus").has_value(), c.tray_created);
    // Nothing after the failing step ran.
    EXPECT_EQ(shell.log({"hide", "on_window_event", "set_dock_presence"}),
              std::vector<std::string>{});
  }
}

TEST(Startup, GoesOnWhenHidingTheOverlayOrSetupFails) {
  ProgramHarness program;
  program.write_focus(three_areas());
  // No subject is given, so the failure applies to the overlay and to setup alike.
  program.shell().inject_failure("hide");
  program.start();
  auto& shell = program.shell();

  ASSERT_TRUE(shell.setup_result().value());
  // Failed calls are logged too, so both attempts can be seen: failing on the first does not skip
  // the second. Their order is left open.
  EXPECT_THAT(shell.log({"hide"}), UnorderedElementsAre("hide focus", "hide setup"));
  // One handler for each of the three windows. Unlike a failed creation, a failed hide does not
  // keep start-up from reaching this step.
  EXPECT_EQ(shell.log({"on_window_event"}).size(), 3u);
}

TEST(Startup, FallsBackToTheTemporaryDirectoryWithoutAConfigurationDirectory) {
  ProgramHarness program;
  // A folder under the harness's own root. TMPDIR is pointed at it before the start and unset at
  // the end, since the environment is shared with later tests in the same process.
  const auto temporary = program.root() / "tmp";
  std::filesystem::create_directories(temporary / "quillora-desktop");
  ::setenv("TMPDIR", temporary.c_str(), 1);
  {
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the program reads it.
    std::ofstream(temporary / "quillora-desktop" / "focus.json")
        << R"({"areas":[{"name":"From tmp"}]})";
  }
  // This lookup failing is what sends the program to the temporary directory.
  program.shell().inject_failure("app_config_dir");
  program.start();
  auto& shell = program.shell();

  // The file names neither an index nor a rotation state. The title shows that index 0 is taken,
  // and the single click below saves rotate as false, so it counted as on.
  EXPECT_EQ(shell.tray("quillora-focus")->title, "From tmp");
  shell.fire_menu_event(menu_id::rotate);
  program.state().writer->flush();
  std::ifstream saved(temporary / "quillora-desktop" / "focus.json");
  std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("\"rotate\": false"), std::string::npos) << text;
  ::unsetenv("TMPDIR");
}

TEST(Startup, TheTemporaryFallbackIsMadePrivateAndOneNotOfThisUsersOwnIsRefused) {
  ProgramHarness program;
  const auto temporary = program.root() / "tmp";
  const auto fallback = temporary / "quillora-desktop";
  // Only the parent is made here. The folder inside it must be missing, so that the program has to
  // create it and its mode can be checked.
  std::filesystem::create_directories(temporary);
  ::setenv("TMPDIR", temporary.c_str(), 1);
  program.shell().inject_failure("app_config_dir");
  {
    // Missing: made with mode 0700, and used.
    program.start();
    // Any change would do: it is the save that should leave focus.json in the new folder.
    program.shell().fire_menu_event(menu_id::rotate);
    program.state().writer->flush();
    struct stat status {};
    // lstat does not follow a link, so the mode read is that of the entry itself.
    ASSERT_EQ(::lstat(fallback.c_str(), &status), 0);
    // The mask takes away the file type: a directory's 040700 becomes 0700, access for the owner
    // alone.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_TRUE(std::filesystem::exists(fallback / "focus.json"));
  }
  ::unsetenv("TMPDIR");
}

TEST(Startup, AFallbackFolderOfAnotherUserOrALinkIsNeverRead) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand a folder to another user";
  for (const bool as_link : {false, true}) {
    SCOPED_TRACE(as_link ? "a link" : "another user's folder");
    ProgramHarness program;
    const auto temporary = program.root() / "tmp";
    const auto elsewhere = program.root() / "elsewhere";
    std::filesystem::create_directories(temporary);
    std::filesystem::create_directories(elsewhere);
    { std::ofstream(elsewhere / "focus.json") << R"({"areas":[{"name":"Planted"}]})"; }
    if (as_link) {
      // As a link, the planted file stays in elsewhere and is only reachable through the
      // fallback's name. In the other case the folder itself is moved to that name.
      std::filesystem::create_directory_symlink(elsewhere, temporary / "quillora-desktop");
    } else {
      std::filesystem::rename(elsewhere, temporary / "quillora-desktop");
      // The test runs as root here, so any owner but 0 makes this another user's folder.
      ASSERT_EQ(::chown((temporary / "quillora-desktop").c_str(), 65534, 65534), 0);
    }
    ::setenv("TMPDIR", temporary.c_str(), 1);
    program.shell().inject_failure("app_config_dir");
    program.start();
    auto& shell = program.shell();
    EXPECT_EQ(shell.tray("quillora-focus")->title, "Set focus") << "the planted file was read";
    // Losing the folder does not stop the program: a new list is still taken up and shown in the
    // tray.
    shell.call("setup", "set_focus_areas", {{"names", {"Mine"}}});
    EXPECT_EQ(shell.tray("quillora-focus")->title, "Mine");
    program.state().writer->flush();
    // The file is looked for where it really lies: behind the link, or in the folder that was
    // moved.
    const auto planted = as_link ? elsewhere : temporary / "quillora-desktop";
    std::ifstream in(planted / "focus.json");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The whole text is compared, so a save of "Mine" would show up here.
    EXPECT_EQ(text, R"({"areas":[{"name":"Planted"}]})") << "written into a folder not its own";
    ::unsetenv("TMPDIR");
  }
}

TEST(RunLoop, ClosingEveryWindowKeepsTheProcessInTheMenuBar) {
  ProgramHarness program;
  program.start();
  auto& shell = program.shell();
  // On a first start main and setup are already visible. Opening the overlay as well gives each of
  // the three windows something to close.
  shell.fire_menu_event(menu_id::overlay);
  ASSERT_TRUE(visible(program, "focus"));

  for (const char* label : {"main", "setup", "focus"}) {
    const auto event = shell.fire_window_event(
        label, shell::WindowEvent{.kind = shell::WindowEventKind::close_requested});
    // A close is turned into a hide: the event is held back and the window lives on, so the tray
    // can show the same one again.
    EXPECT_TRUE(event.close_prevented) << label;
    EXPECT_TRUE(shell.window(label)) << label << " must not be destroyed";
  }
  EXPECT_FALSE(visible(program, "main"));
  EXPECT_FALSE(visible(program, "setup"));
  EXPECT_FALSE(visible(program, "focus"));
  // With no window left visible the dock entry goes too. It comes back below, together with main.
  EXPECT_EQ(shell.dock_presence(), DockPresence::hidden);

  // The shell's request to end without a code is held back; nothing visible changes.
  EXPECT_TRUE(shell.request_exit(std::nullopt));
  EXPECT_TRUE(shell.loop_running());
  EXPECT_FALSE(visible(program, "main"));

  // The tray keeps working.
  shell.fire_menu_event(menu_id::open);
  EXPECT_TRUE(visible(program, "main"));
  EXPECT_EQ(shell.dock_presence(), DockPresence::shown);
}

TEST(RunLoop, WithoutATrayHostTheUserIsToldWhereTheMenuIsOnce) {
  ProgramHarness program;
  program.start();
  auto& shell = program.shell();
  // Cleared so that the count covers only the notices that follow the report.
  shell.clear_log();
  shell.report_tray_unseen();
  const auto notices = shell.log({"notify"});
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_TRUE(notices[0].starts_with("notify no-tray ")) << notices[0];
  EXPECT_NE(notices[0].find("launcher"), std::string::npos) << notices[0];
  EXPECT_TRUE(shell.loop_running());
}

// The launcher entry's actions are tray menu entries by id; each does what its click does.
TEST(RunLoop, EveryLauncherActionIsAnEnabledMenuEntry) {
  ProgramHarness program;
  program.start();
  auto& shell = program.shell();
  const auto config = shell.config();
  ASSERT_TRUE(config);
  // An empty list would let the loop below pass without checking a single entry.
  ASSERT_FALSE(config->launcher_actions.empty());
  const auto tray = shell.tray("quillora-focus");
  ASSERT_TRUE(tray);
  for (const auto& id : config->launcher_actions) {
    const auto item = std::ranges::find(tray->menu.items, id, &shell::MenuItem::id);
    // Must stop here when the id is missing, because the next line reads through the iterator.
    ASSERT_NE(item, tray->menu.items.end()) << id;
    EXPECT_TRUE(item->enabled) << id;
  }
}

TEST(RunLoop, AQuitRightAfterAChangeLeavesTheChangeOnDisk) {
  ProgramHarness program;
  program.write_focus(three_areas());
  program.start();
  // The writer is held in its save, so the quit comes while the change is not on disk.
  std::promise<void> held;
  // Lets only the first lookup hold the writer. A later one must return at once, since setting the
  // promise a second time would throw.
  std::atomic<bool> once{false};
  // Installed after the start, so that a lookup made during start-up does not use up the single
  // hold.
  program.shell().set_config_dir_hook([&] {
    if (once.exchange(true)) return;
    held.set_value();
    // Keeps the save unfinished for 200 ms, long enough for the quit below to arrive in the middle
    // of it.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  });
  program.shell().fire_menu_event(tray::area_id(2));
  // Returns once the writer has entered its save. Without this wait the quit could come before the
  // save had begun, and the test would check a different case.
  held.get_future().wait();
  program.shell().fire_menu_event(menu_id::quit);
  EXPECT_EQ(program.wait_for_exit(), 0);
  focus::Focus expected = three_areas();
  expected.current = 2;
  // Index 2, the area clicked, is on disk once the process has ended, so the quit let the held
  // save finish first.
  EXPECT_EQ(program.focus_on_disk(), expected);
}

TEST(RunLoop, QuitEndsTheProcessWithCodeZero) {
  ProgramHarness program;
  program.start();
  program.shell().fire_menu_event(menu_id::quit);

  EXPECT_EQ(program.wait_for_exit(), 0);
  const auto events = program.shell().run_events();
  // More events may follow the request, so only the first is looked at.
  ASSERT_GE(events.size(), 1u);
  EXPECT_EQ(events[0].kind, shell::RunEvent::Kind::exit_requested);
  // A code of 0 is not the same as no code: the optional holds a value, and that is why the
  // request is let through.
  EXPECT_EQ(events[0].exit_code, 0);
  EXPECT_FALSE(events[0].prevented);
  EXPECT_EQ(program.shell().log({"exit"}), std::vector<std::string>{"exit 0"});
}

TEST(RunLoop, LetsEveryExitRequestWithACodeThrough) {
  ProgramHarness program;
  program.start();
  // The return value tells whether the request was held back. It is true for a request without a
  // code, as when the last window closes.
  EXPECT_FALSE(program.shell().request_exit(3));
  EXPECT_EQ(program.wait_for_exit(), 3);
}

// Calls the rule directly on single events, without starting the program. The app is there only
// because the rule takes one.
TEST(RunLoopRule, HoldsBackOnlyExitRequestsWithoutACode) {
  const shell::App app(fake::FakeBackend::create());
  struct Case {
    shell::RunEvent::Kind kind;
    std::optional<int> code;
    bool prevented;
  };
  // The first two rows differ only in having a code. Since 0 must pass, the rule has to ask
  // whether a code is present and not whether it is zero. The last three show that a missing code
  // alone holds nothing back: the event must also be an exit request.
  const Case cases[] = {
      {shell::RunEvent::Kind::exit_requested, std::nullopt, true},
      {shell::RunEvent::Kind::exit_requested, 0, false},
      {shell::RunEvent::Kind::exit_requested, 1, false},
      {shell::RunEvent::Kind::ready, std::nullopt, false},
      {shell::RunEvent::Kind::exit, std::nullopt, false},
      {shell::RunEvent::Kind::other, std::nullopt, false},
  };
  for (const auto& c : cases) {
    shell::RunEvent event{.kind = c.kind, .exit_code = c.code};
    on_run_event(app, event);
    EXPECT_EQ(event.exit_prevented, c.prevented);
  }
}

using StartupDeathTest = ::testing::Test;

// GoogleTest runs suites whose names end in DeathTest before the others, ahead of the tests that
// start threads.
TEST_F(StartupDeathTest, StopsWith101WhenTheApplicationCannotBeBuilt) {
  // In this style the child process runs the test binary afresh and does not simply go on from a
  // fork, which matters in a program that uses threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The statement has to end the process itself. If run_program returned, the test would fail,
  // whatever had been printed. The last argument is a pattern matched against the child's stderr.
  EXPECT_EXIT(
      {
        auto backend = fake::FakeBackend::create();
        backend->inject_failure("build");
        run_program(backend);
      },
      ::testing::ExitedWithCode(101),
      "error while building Quillora Desktop: the shell could not be built");
}

}  // namespace
}  // namespace quillora
