// What the app remembers of its windows between starts: each web-app window's zoom, in
// windows.json beside the focus file, which it never touches.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/window_memory.h"
#include "support/fake/program_harness.h"

namespace quillora {
namespace {

using fake::ProgramHarness;

std::string read_text(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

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

  const auto saved_file = first.config_dir() / window_memory_file;
  const WindowMemory saved = load_window_memory(first.config_dir());
  EXPECT_EQ(saved.zoom,
            (std::map<std::string, double, std::less<>>{{"focus", 0.9}, {"main", 1.5}}));
  EXPECT_EQ(*first.read_focus_file(), focus_before);

  ProgramHarness second;
  write_text(second.config_dir() / window_memory_file, read_text(saved_file));
  second.start();
  EXPECT_DOUBLE_EQ(second.shell().window("main")->options.zoom, 1.5);
  EXPECT_DOUBLE_EQ(second.shell().window("focus")->options.zoom, 0.9);
}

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
  shell.advance(std::chrono::milliseconds(500));
  EXPECT_EQ(load_window_memory(first.config_dir()).main, moved);

  // Maximised: the size and place to come back to stay the ones before.
  shell.set_geometry(
      "main", {.inner_size = {1600, 1000}, .position = shell::Point{0, 0}, .maximized = true});
  shell.advance(std::chrono::milliseconds(500));
  shell::Geometry maximized = moved;
  maximized.maximized = true;
  EXPECT_EQ(load_window_memory(first.config_dir()).main, maximized);

  ProgramHarness second;
  write_text(second.config_dir() / window_memory_file,
             read_text(first.config_dir() / window_memory_file));
  second.start();
  const auto main = second.shell().window("main")->options;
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
  ASSERT_TRUE(save_window_memory(program.config_dir(), memory));
  const auto file = program.config_dir() / window_memory_file;
  const auto inode = [&file] {
    struct stat status {};
    return ::stat(file.c_str(), &status) == 0 ? status.st_ino : 0;
  };
  const auto before = inode();
  program.start();
  auto& shell = program.shell();
  shell.set_geometry("main", left);
  shell.advance(std::chrono::milliseconds(500));
  EXPECT_EQ(inode(), before) << "the same geometry saved again";

  const shell::Geometry moved{.inner_size = {1000, 700}, .position = shell::Point{80, 60}};
  shell.set_geometry("main", moved);
  shell.advance(std::chrono::milliseconds(500));
  EXPECT_NE(inode(), before);
  EXPECT_EQ(load_window_memory(program.config_dir()).main, moved);
}

TEST(WindowMemory, TheFirstStartTakesTheTablesSizeAndNoPosition) {
  ProgramHarness program;
  program.start();
  const auto main = program.shell().window("main")->options;
  EXPECT_EQ(main.inner_size, (shell::Size{1280, 840}));
  EXPECT_FALSE(main.position);
  EXPECT_FALSE(main.maximized);
}

}  // namespace
}  // namespace quillora
