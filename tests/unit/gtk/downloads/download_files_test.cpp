#include "shell/gtk/downloads/download_files.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "shell/gtk/glib/glib_handles.h"

namespace quillora::shell::gtk {
namespace {

namespace fs = std::filesystem;

// A download folder, and a file of the user's outside it that links planted in it name.
class DownloadFiles : public testing::Test {
 protected:
  void SetUp() override {
    GCharPtr made(g_dir_make_tmp("quillora-downloads-XXXXXX", nullptr));
    ASSERT_NE(made, nullptr);
    top_ = made.get();
    folder_ = top_ / "Downloads";
    fs::create_directory(folder_);
    victim_ = top_ / "victim.txt";
    write(victim_, "the user's own", fs::perms::owner_read | fs::perms::owner_write);
  }
  void TearDown() override { fs::remove_all(top_); }

  static void write(const fs::path& path, const std::string& content, fs::perms mode) {
    std::ofstream(path, std::ios::binary) << content;
    fs::permissions(path, mode);
  }
  static std::string read(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
  }
  std::set<std::string> names() const {
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder_))
      found.insert(entry.path().filename().string());
    return found;
  }
  void expect_victim_untouched() const {
    EXPECT_EQ(read(victim_), "the user's own");
    EXPECT_EQ(fs::status(victim_).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  }
  DownloadTarget target(std::string_view suggested) {
    auto made = make_download_target(folder_, suggested);
    EXPECT_TRUE(made) << made.error().message;
    return made ? *made : DownloadTarget{};
  }

  fs::path top_;
  fs::path folder_;
  fs::path victim_;
};

TEST_F(DownloadFiles, EachDownloadIsWrittenInAFreshPrivateFolderOfItsOwn) {
  // Links at every name a download of report.pdf was once written through.
  for (const char* name :
       {"report.pdf", ".report.pdf.part", ".report.pdf.part.wkdownload", "report.pdf.wkdownload"})
    fs::create_symlink(victim_, folder_ / name);
  const DownloadTarget first = target("../report.pdf");
  const DownloadTarget second = target("report.pdf");
  for (const DownloadTarget& made : {first, second}) {
    EXPECT_EQ(made.private_folder.parent_path(), folder_);
    EXPECT_TRUE(made.private_folder.filename().string().starts_with(private_folder_prefix));
    EXPECT_EQ(fs::symlink_status(made.private_folder).type(), fs::file_type::directory);
    EXPECT_EQ(fs::status(made.private_folder).permissions(), fs::perms::owner_all);
    EXPECT_TRUE(fs::is_empty(made.private_folder));
    EXPECT_EQ(made.destination().parent_path(), made.private_folder);
  }
  EXPECT_NE(first.private_folder, second.private_folder);
  EXPECT_EQ(first.name, "_report.pdf");
  EXPECT_EQ(second.destination().filename(), "report.pdf");
}

TEST_F(DownloadFiles, ACompleteDownloadMovesOutAsAPlainFileAndNothingElseStays) {
  struct Case {
    mode_t user_umask;
    fs::perms mode;
  };
  for (const Case& c :
       {Case{022, static_cast<fs::perms>(0644)}, Case{077, static_cast<fs::perms>(0600)}}) {
    const DownloadTarget made = target("report.pdf");
    // What the engine leaves: the file, written executable, and intermediate files of its
    // own, one of them a link.
    write(made.destination(), "content", fs::perms::all);
    write(made.private_folder / "report.pdf.wkdownload", "", fs::perms::owner_all);
    fs::create_symlink(victim_, made.private_folder / "report.pdf.wkdownload~");

    const auto placed = move_into_place(made, c.user_umask);
    ASSERT_TRUE(placed) << placed.error().message;
    ASSERT_TRUE(remove_private_folder(made));
    EXPECT_EQ(*placed, folder_ / "report.pdf");
    EXPECT_EQ(names(), std::set<std::string>{"report.pdf"});
    EXPECT_EQ(read(*placed), "content");
    EXPECT_EQ(fs::symlink_status(*placed).permissions(), c.mode);
    fs::remove(*placed);
  }
  expect_victim_untouched();
}

TEST_F(DownloadFiles, ATakenNameIsNeverReplacedNorALinkThereFollowed) {
  const DownloadTarget made = target("report.pdf");
  write(made.destination(), "download", fs::perms::owner_read | fs::perms::owner_write);
  // Another program's file, a link to the user's file and a dangling link hold the first
  // three names.
  write(folder_ / "report.pdf", "theirs", fs::perms::owner_read);
  fs::create_symlink(victim_, folder_ / "report (1).pdf");
  fs::create_symlink(folder_ / "nowhere", folder_ / "report (2).pdf");

  const auto placed = move_into_place(made, 022);
  ASSERT_TRUE(placed) << placed.error().message;
  ASSERT_TRUE(remove_private_folder(made));
  EXPECT_EQ(*placed, folder_ / "report (3).pdf");
  EXPECT_EQ(read(*placed), "download");
  EXPECT_EQ(read(folder_ / "report.pdf"), "theirs");
  EXPECT_EQ(fs::read_symlink(folder_ / "report (1).pdf"), victim_);
  EXPECT_EQ(fs::read_symlink(folder_ / "report (2).pdf"), folder_ / "nowhere");
  EXPECT_EQ(names(), (std::set<std::string>{"report.pdf", "report (1).pdf", "report (2).pdf",
                                            "report (3).pdf"}));
  expect_victim_untouched();
}

TEST_F(DownloadFiles, OnlyARegularFileIsMovedOutAndCleaningUpFollowsNoLink) {
  // What stands at the destination instead of the file the engine wrote.
  const std::function<void(const fs::path&)> not_a_file[] = {
      [&](const fs::path& at) { fs::create_symlink(victim_, at); },
      [&](const fs::path& at) { fs::create_symlink(top_, at); },
      // A pipe would block a plain open for good.
      [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); },
      [](const fs::path& at) { fs::create_directory(at); },
  };
  for (const auto& plant : not_a_file) {
    const DownloadTarget made = target("report.pdf");
    plant(made.destination());
    EXPECT_FALSE(move_into_place(made, 022));
    EXPECT_TRUE(remove_private_folder(made));
    EXPECT_TRUE(names().empty());
  }
  expect_victim_untouched();
  EXPECT_TRUE(fs::exists(victim_));
}

TEST_F(DownloadFiles, CleaningUpLeavesAFolderPutInThePrivateFoldersPlaceAlone) {
  const fs::path elsewhere = top_ / "elsewhere";
  const std::function<void(const fs::path&)> replacements[] = {
      [&](const fs::path& at) { fs::create_directory_symlink(elsewhere, at); },
      [&](const fs::path& at) { fs::rename(elsewhere, at); },
  };
  for (const auto& replace : replacements) {
    fs::create_directory(elsewhere);
    write(elsewhere / "keep.txt", "kept", fs::perms::owner_read | fs::perms::owner_write);
    const DownloadTarget made = target("report.pdf");
    fs::remove(made.private_folder);
    replace(made.private_folder);
    EXPECT_FALSE(remove_private_folder(made));
    EXPECT_FALSE(move_into_place(made, 022));
    EXPECT_EQ(read(made.private_folder / "keep.txt"), "kept");
    fs::remove_all(made.private_folder);  // the link, or the folder moved there
    fs::remove_all(elsewhere);
  }
  // One that is gone already is no failure.
  const DownloadTarget gone = target("report.pdf");
  fs::remove(gone.private_folder);
  EXPECT_TRUE(remove_private_folder(gone));
}

}  // namespace
}  // namespace quillora::shell::gtk
