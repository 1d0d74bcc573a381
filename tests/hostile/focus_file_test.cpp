// The focus file where the disk says no: a read-only folder and a full one.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "focus/file.h"
#include "focus/json.h"
#include "hostile/mounts.h"
#include "support/fake/program_harness.h"
#include "tray/menu_ids.h"

namespace quillora {
namespace {

using fake::ProgramHarness;
namespace menu_id = tray::menu_id;
namespace fs = std::filesystem;

const focus::Focus three_areas{.areas = {{"Deep work"}, {"Email"}, {"Exercise"}}, .current = 0};

std::vector<std::string> entries(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  return names;
}

// Saves tried again soon, and a failure told after a short while, so a test sees both.
StartupOptions quick_retries() {
  StartupOptions options;
  options.writer_timing = {.first_wait = std::chrono::milliseconds(20),
                           .longest_wait = std::chrono::milliseconds(200),
                           .failing_after = std::chrono::milliseconds(300),
                           .longest_settle = std::chrono::seconds(5)};
  return options;
}

// The program started on three areas in a folder it cannot write to.
bool start_on_a_read_only_folder(ProgramHarness& program) {
  const fs::path mount = program.config_dir().parent_path();
  if (!hostile::mount_tmpfs(mount, "1m")) return false;
  program.write_focus(three_areas);
  if (!hostile::remount(mount, /*read_only=*/true)) return false;
  program.state().options = quick_retries();
  program.start();
  return true;
}

TEST(HostileDisk, AReadOnlyFolderKeepsChangesInMemoryAndWritesThemOnceWritableWithNoNewChange) {
  if (!hostile::can_mount) GTEST_SKIP() << "needs root to mount";
  ProgramHarness program;
  const fs::path mount = program.config_dir().parent_path();
  ASSERT_TRUE(start_on_a_read_only_folder(program));
  auto& shell = program.shell();

  testing::internal::CaptureStderr();
  for (const std::string& entry :
       {tray::area_id(1), tray::area_id(2), std::string(menu_id::rotate)}) {
    shell.fire_menu_event(entry);
    program.state().writer->flush();
  }
  EXPECT_TRUE(fake::eventually([&] { return !shell.log({"notify"}).empty(); }))
      << "told once it has failed for a while";
  const std::string reported = testing::internal::GetCapturedStderr();
  EXPECT_EQ(shell.tray("quillora-focus")->title, "Exercise");
  EXPECT_EQ(program.focus_on_disk(), three_areas);
  EXPECT_EQ(reported.find("could not be saved"), reported.rfind("could not be saved"))
      << "reported more than once: " << reported;
  EXPECT_NE(reported.find("could not be saved"), std::string::npos) << reported;
  const auto notices = shell.log({"notify"});
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("Quillora cannot save the focus areas"), std::string::npos)
      << notices[0];
  EXPECT_NE(notices[0].find("Read-only file system"), std::string::npos) << notices[0];

  ASSERT_TRUE(hostile::remount(mount, /*read_only=*/false));
  focus::Focus expected = three_areas;
  expected.current = 2;
  expected.rotate = false;
  EXPECT_TRUE(program.saved(expected)) << "the newest record, with no change after the remount";
  EXPECT_EQ(shell.log({"notify"}).size(), 1u);
}

TEST(HostileDisk, WhatTheDiskStillRefusesAtQuitIsNamedOnStandardError) {
  if (!hostile::can_mount) GTEST_SKIP() << "needs root to mount";
  ProgramHarness program;
  const fs::path mount = program.config_dir().parent_path();
  ASSERT_TRUE(start_on_a_read_only_folder(program));
  testing::internal::CaptureStderr();
  program.shell().fire_menu_event(tray::area_id(1));
  program.shell().fire_menu_event(menu_id::quit);
  EXPECT_EQ(program.wait_for_exit(), 0);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("quillora-desktop: not saved: the focus areas (focus.json): "),
            std::string::npos)
      << said;
  EXPECT_EQ(program.focus_on_disk(), three_areas);
  ASSERT_TRUE(hostile::remount(mount, /*read_only=*/false));
}

// A container or a chroot without /proc: an unnamed file cannot be given a name there.
TEST(HostileDisk, WithoutProcASaveFallsBackToANamedTemporaryFile) {
  if (!hostile::can_mount) GTEST_SKIP() << "needs root to mount";
  const fs::path root =
      fs::temp_directory_path() / ("quillora-noproc-" + std::to_string(::getpid()));
  fs::create_directories(root);
  ASSERT_TRUE(hostile::mount_tmpfs("/proc", "64k")) << "an empty file system over /proc";
  const auto saved = focus::save(root, three_areas);
  const auto loaded = focus::load(root);
  ::umount("/proc");
  ASSERT_TRUE(saved) << saved.error().message;
  EXPECT_EQ(loaded.focus, three_areas);
  EXPECT_EQ(entries(root), std::vector<std::string>{"focus.json"});
  fs::remove_all(root);
}

TEST(HostileDisk, AFullDiskLeavesTheOldFileWholeAndNothingBehind) {
  if (!hostile::can_mount) GTEST_SKIP() << "needs root to mount";
  const fs::path root = fs::temp_directory_path() / ("quillora-full-" + std::to_string(::getpid()));
  ASSERT_TRUE(hostile::mount_tmpfs(root, "64k"));
  ASSERT_TRUE(focus::save(root, three_areas));
  {
    // Everything else the file system has goes to a filler file.
    std::ofstream filler(root / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) &&
           filler.flush()) {
    }
  }
  focus::Focus changed = three_areas;
  changed.areas.push_back({std::string(2000, 'n')});
  const auto saved = focus::save(root, changed);
  ASSERT_FALSE(saved) << "the disk was not full";
  EXPECT_EQ(focus::load(root).focus, three_areas);
  std::vector<std::string> left = entries(root);
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"filler", "focus.json"}));
  ::umount(root.c_str());
  fs::remove_all(root);
}

}  // namespace
}  // namespace quillora
