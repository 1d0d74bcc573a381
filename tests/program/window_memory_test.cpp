// What the app remembers of its windows between starts: each web-app window's zoom, in
// windows.json beside the focus file, which it never touches.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "app/window_memory.h"
#include "storage/durable_file.h"
#include "support/fake/program_harness.h"

namespace quillora {
namespace {

using fake::ProgramHarness;

// Checks windows.json both ways: what window events make the program write, and what a start makes
// of the file it finds. For a second start the file is copied into a fresh harness, so whatever
// comes back must have come through that file. A change of geometry is saved only after a wait on
// the shell's time, so a test advances that time and then flushes the writer. A change of zoom
// needs only the flush.
std::string read_text(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Makes the directory first, as it may not exist before the program has run. The temporary stream
// closes with the statement, so the text is complete when a start reads it.
void write_text(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

void zoom(fake::FakeBackend& shell, std::string_view label, double level) {
  shell::WindowEvent event{shell::WindowEventKind::zoom_changed};
  event.zoom = level;
  shell.fire_window_event(label, event);
}

TEST(WindowMemory, AZoomIsSavedAndTheNextStartBeginsThere) {
  ProgramHarness first;
  first.write_focus_file(R"({"areas":[{"name":"Write"}],"current":0,"rotate":true})");
  const std::string focus_before = *first.read_focus_file();
  first.start();
  EXPECT_TRUE(first.shell().window("main")->options.zoomable);
  EXPECT_TRUE(first.shell().window("focus")->options.zoomable);
  zoom(first.shell(), "main", 1.25);
  zoom(first.shell(), "focus", 0.9);
  zoom(first.shell(), "main", 1.5);
  first.state().writer->flush();

  const auto saved_file = first.config_dir() / window_memory_file;
  const WindowMemory saved = load_window_memory(first.config_dir());
  // The last level wins for each window: main has 1.5 and not 1.25, and the overlay's 0.9 is
  // untouched by it.
  EXPECT_EQ(saved.zoom,
            (std::map<std::string, double, std::less<>>{{"focus", 0.9}, {"main", 1.5}}));
  EXPECT_EQ(*first.read_focus_file(), focus_before);

  ProgramHarness second;
  write_text(second.config_dir() / window_memory_file, read_text(saved_file));
  second.start();
  EXPECT_DOUBLE_EQ(second.shell().window("main")->options.zoom, 1.5);
  EXPECT_DOUBLE_EQ(second.shell().window("focus")->options.zoom, 0.9);
}

// A zoom outside the range is dropped and not moved to the nearest limit: 3 is kept, but 3.5 gives
// 1.0 and not 3. Entries are judged one by one, so main's 1.1 survives beside a null for the
// overlay.
TEST(WindowMemory, ABadOrMissingFileMeansDefaultsAndAStartAsUsual) {
  const struct {
    const char* name;
    const char* text;  // null: no file
    double main_zoom;
  } cases[] = {
      {"missing", nullptr, 1.0},
      {"empty", "", 1.0},
      {"not JSON", "zoom=2", 1.0},
      {"a list", "[1.5]", 1.0},
      {"windows not an object", R"({"windows": 3})", 1.0},
      {"zoom a string", R"({"windows": {"main": {"zoom": "big"}}})", 1.0},
      {"zoom not positive", R"({"windows": {"main": {"zoom": -2}}})", 1.0},
      {"zoom beyond the zoom range", R"({"windows": {"main": {"zoom": 3.5}}})", 1.0},
      {"zoom below the zoom range", R"({"windows": {"main": {"zoom": 0.1}}})", 1.0},
      {"zoom at the top of the range", R"({"windows": {"main": {"zoom": 3}}})", 3.0},
      {"a good entry beside a bad one",
       R"({"windows": {"focus": {"zoom": null}, "main": {"zoom": 1.1}}})", 1.1},
  };
  for (const auto& [name, text, main_zoom] : cases) {
    SCOPED_TRACE(name);
    ProgramHarness program;
    if (text != nullptr) write_text(program.config_dir() / window_memory_file, text);
    program.start();
    ASSERT_TRUE(program.shell().setup_result().value());
    EXPECT_DOUBLE_EQ(program.shell().window("main")->options.zoom, main_zoom);
    // No row holds a usable zoom for the overlay, so it keeps the default throughout.
    EXPECT_DOUBLE_EQ(program.shell().window("focus")->options.zoom, 1.0);
    EXPECT_FALSE(program.read_focus_file()) << "the focus file is not made by a bad one";
  }
}

TEST(WindowMemory, MainComesBackWhereAndAsBigAsItWasLeft) {
  ProgramHarness first;
  first.start();
  auto& shell = first.shell();
  const shell::Geometry moved{.inner_size = {1000, 700}, .position = shell::Point{50, 60}};
  shell.set_geometry("main", moved);
  shell.set_geometry("main", moved);  // a drag is many events: one wait, one save
  EXPECT_EQ(shell.log({"add_timer"}).size(), 2U) << "the rotation timer and one wait";
  EXPECT_FALSE(load_window_memory(first.config_dir()).main) << "nothing before the wait";
  // Ends the wait. Before this there is no save for the flush to finish.
  shell.advance(std::chrono::milliseconds(500));
  first.state().writer->flush();
  EXPECT_EQ(load_window_memory(first.config_dir()).main, moved);

  // Maximised: the size and place to come back to stay the ones before.
  shell.set_geometry(
      "main", {.inner_size = {1600, 1000}, .position = shell::Point{0, 0}, .maximized = true});
  shell.advance(std::chrono::milliseconds(500));
  first.state().writer->flush();
  // Only the flag changes. The 1600 by 1000 reported while maximised is not stored, and 1000 by
  // 700 at 50, 60 stays.
  shell::Geometry maximized = moved;
  maximized.maximized = true;
  EXPECT_EQ(load_window_memory(first.config_dir()).main, maximized);

  ProgramHarness second;
  write_text(second.config_dir() / window_memory_file,
             read_text(first.config_dir() / window_memory_file));
  second.start();
  const auto main = second.shell().window("main")->options;
  // The window is created with its ordinary size and the flag together, so it has a size to return
  // to when it leaves the maximised state.
  EXPECT_EQ(main.inner_size, (shell::Size{1000, 700}));
  EXPECT_EQ(main.position, (shell::Point{50, 60}));
  EXPECT_TRUE(main.maximized);
  // The others keep their fixed sizes.
  EXPECT_EQ(second.shell().window("focus")->options.inner_size, (shell::Size{400, 600}));
}

TEST(WindowMemory, MainMappedWhereItWasLeftWritesNothing) {
  ProgramHarness program;
  const shell::Geometry left{.inner_size = {1000, 700}, .position = shell::Point{50, 60}};
  WindowMemory memory;
  memory.main = left;
  // Written with the program's own content function, so the start finds a file in the form it
  // would have saved itself.
  ASSERT_TRUE(storage::save_durably(program.config_dir(), window_memory_file,
                                    window_memory_content(memory, 1).bytes));
  const auto file = program.config_dir() / window_memory_file;
  // A save moves a new file into place, so the inode changes even when the bytes are the same.
  // Comparing contents would not reveal a needless save. A missing file gives 0.
  const auto inode = [&file] {
    struct stat status {};
    return ::stat(file.c_str(), &status) == 0 ? status.st_ino : 0;
  };
  const auto before = inode();
  program.start();
  auto& shell = program.shell();
  // Stands for the report a window gives when it appears: the very geometry that was just read
  // from the file.
  shell.set_geometry("main", left);
  shell.advance(std::chrono::milliseconds(500));
  program.state().writer->flush();
  EXPECT_EQ(inode(), before) << "the same geometry saved again";

  // Only x differs, 80 in place of 50, and that is enough to cause a save.
  const shell::Geometry moved{.inner_size = {1000, 700}, .position = shell::Point{80, 60}};
  shell.set_geometry("main", moved);
  shell.advance(std::chrono::milliseconds(500));
  program.state().writer->flush();
  EXPECT_NE(inode(), before);
  EXPECT_EQ(load_window_memory(program.config_dir()).main, moved);
}

// What no window system can take, or a conversion to its integers would overflow on.
TEST(WindowMemory, SizesAndPositionsNoWindowCanTakeStartWithTheDefaults) {
  const struct {
    const char* name;
    const char* main;
    shell::Size size;
    // Empty when no position is to be used. A bad size drops a good position with it, as in the
    // first two rows, while a bad position leaves the good size of 1000 by 700 in use. Coordinates
    // of 32767 either way are still taken; -40000 is not.
    std::optional<shell::Point> position;
  } cases[] = {
      {"a huge size", R"({"width": 1e12, "height": 700, "x": 10, "y": 20})", {1280, 840}, {}},
      {"a negative size", R"({"width": 1000, "height": -5, "x": 10, "y": 20})", {1280, 840}, {}},
      {"a huge position", R"({"width": 1000, "height": 700, "x": 1e12, "y": 20})", {1000, 700}, {}},
      {"a position past the edge of X11",
       R"({"width": 1000, "height": 700, "x": -40000, "y": 20})",
       {1000, 700},
       {}},
      {"the largest there is",
       R"({"width": 32767, "height": 32767, "x": -32767, "y": 32767})",
       {32767, 32767},
       shell::Point{-32767, 32767}},
  };
  for (const auto& [name, main, size, position] : cases) {
    SCOPED_TRACE(name);
    ProgramHarness program;
    write_text(program.config_dir() / window_memory_file,
               std::string(R"({"windows": {"main": )") + main + "}}");
    program.start();
    const auto options = program.shell().window("main")->options;
    EXPECT_EQ(options.inner_size, size);
    EXPECT_EQ(options.position, position);
  }
}

// Ctrl with the mouse wheel: a step for every notch.
TEST(WindowMemory, ABurstOfZoomStepsIsWrittenOnceWhenItIsOver) {
  ProgramHarness program;
  program.start();
  // Non-blocking, so the read loop at the end stops when no events are left and does not wait for
  // more.
  const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  // A watch needs a directory that exists, and before the first save this one may not.
  std::filesystem::create_directories(program.config_dir());
  // Counts files moved into place, which is the last act of a save, so each finished save gives
  // one event for windows.json.
  ASSERT_GE(::inotify_add_watch(watch, program.config_dir().c_str(), IN_MOVED_TO), 0);
  for (int step = 0; step < 200; ++step)
    zoom(program.shell(), "main", step % 2 == 0 ? 1.1 : 1.25);
  // A level the burst never uses, so finding 1.5 on disk proves that the last step was written and
  // not one from the middle.
  zoom(program.shell(), "main", 1.5);
  EXPECT_TRUE(fake::eventually([&] {
    const auto zoom = load_window_memory(program.config_dir()).zoom;
    return zoom.contains("main") && zoom.at("main") == 1.5;
  })) << "written without a flush once the burst is over";
  int writes = 0;
  // The kernel fills this buffer with inotify_event records, which are read in place, so it needs
  // their alignment.
  alignas(inotify_event) char events[8192];
  for (ssize_t length; (length = ::read(watch, events, sizeof events)) > 0;) {
    for (char* at = events; at < events + length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      // Other files may be moved into the same directory; only windows.json counts.
      if (event->len > 0 && std::string(event->name) == window_memory_file) ++writes;
      // Records differ in length: a fixed header and then len bytes for the name. Stepping by the
      // header alone would land inside the name.
      at += sizeof(inotify_event) + event->len;
    }
  }
  ::close(watch);
  // One, or a few when the machine is so slow that the burst has gaps.
  EXPECT_GE(writes, 1);
  EXPECT_LE(writes, 3);
}

TEST(WindowMemory, TheFirstStartTakesTheTablesSizeAndNoPosition) {
  ProgramHarness program;
  program.start();
  const auto main = program.shell().window("main")->options;
  EXPECT_EQ(main.inner_size, (shell::Size{1280, 840}));
  // Left empty and not set to 0, 0, which would be a real place on the screen.
  EXPECT_FALSE(main.position);
  EXPECT_FALSE(main.maximized);
}

}  // namespace
}  // namespace quillora
