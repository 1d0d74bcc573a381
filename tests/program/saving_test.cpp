// A focus file this version cannot use is the user's: the program says so, starts without
// it, and keeps it aside before its first save replaces it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "focus/file.h"
#include "support/fake/program_harness.h"
#include "tray/menu_ids.h"

namespace quillora {
namespace {

using fake::ProgramHarness;
namespace menu_id = tray::menu_id;
namespace fs = std::filesystem;

// Follows a focus file that cannot be read from the start through two saves, with a missing file
// for contrast. Kept copies are found by the start of their name and compared byte for byte. A
// click on the rotate entry is the change that causes a save, and the writer is flushed before the
// directory is looked at, because the save is the writer's work and not the click's.
std::vector<fs::path> kept_copies(const fs::path& directory) {
  std::vector<fs::path> kept;
  for (const auto& entry : fs::directory_iterator(directory))
    if (entry.path().filename().string().starts_with("focus.json.unreadable-"))
      kept.push_back(entry.path());
  return kept;
}

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(UnreadableFocusFile, IsToldOfOnceAndKeptWithItsBytesBeforeTheFirstSave) {
  // Well-formed JSON, but current is a string and not a number, which is enough to make the whole
  // file unusable.
  const std::string newer = R"({"areas":[{"name":"Write"}],"current":"0","rotate":true})";
  ProgramHarness program;
  program.write_focus_file(newer);
  // Captured from before the start until after the flush, so one text holds both the reason the
  // file is not used and the name it was kept under.
  testing::internal::CaptureStderr();
  program.start();
  auto& shell = program.shell();
  const auto notices = shell.log({"notify"});
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("Your focus areas could not be read"), std::string::npos) << notices[0];
  // Only the beginning of the kept name is checked, since the rest is not known here.
  EXPECT_NE(notices[0].find((program.config_dir() / "focus.json.unreadable-").string()),
            std::string::npos)
      << notices[0];
  EXPECT_TRUE(shell.window("setup")->visible) << "asked for areas, as on a first start";
  EXPECT_TRUE(kept_copies(program.config_dir()).empty()) << "nothing moves before a save";
  EXPECT_EQ(*program.read_focus_file(), newer);

  shell.fire_menu_event(menu_id::rotate);
  program.state().writer->flush();
  const std::string said = testing::internal::GetCapturedStderr();
  const auto kept = kept_copies(program.config_dir());
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(read(kept[0]), newer);
  // The click turned rotation off from the defaults. Nothing of the unread file is carried over,
  // not even the area "Write".
  EXPECT_EQ(program.focus_on_disk(), (focus::Focus{.areas = {}, .current = 0, .rotate = false}));
  EXPECT_NE(said.find("is not used: it is not a focus file this version can read"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("kept as " + kept[0].string()), std::string::npos) << said;

  // Later saves leave it alone.
  shell.fire_menu_event(menu_id::rotate);
  program.state().writer->flush();
  // The file replaced by this second save is the program's own, so no second copy appears.
  EXPECT_EQ(kept_copies(program.config_dir()), kept);
  EXPECT_EQ(read(kept[0]), newer);
  EXPECT_EQ(shell.log({"notify"}).size(), 1u);
}

TEST(UnreadableFocusFile, AMissingOneIsNoNews) {
  ProgramHarness program;
  program.start();
  program.shell().fire_menu_event(menu_id::rotate);
  program.state().writer->flush();
  EXPECT_TRUE(program.shell().log({"notify"}).empty());
  EXPECT_TRUE(kept_copies(program.config_dir()).empty());
}

}  // namespace
}  // namespace quillora
