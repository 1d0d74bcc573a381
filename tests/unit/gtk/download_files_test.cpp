#include "shell/gtk/download_files.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "shell/gtk/glib_handles.h"

namespace quillora::shell::gtk {
namespace {

namespace fs = std::filesystem;

class DownloadFiles : public testing::Test {
 protected:
  void SetUp() override {
    GCharPtr made(g_dir_make_tmp("quillora-downloads-XXXXXX", nullptr));
    ASSERT_NE(made, nullptr);
    folder_ = made.get();
  }
  void TearDown() override { fs::remove_all(folder_); }

  void write(const std::string& name, const std::string& content, fs::perms mode) {
    std::ofstream(folder_ / name, std::ios::binary) << content;
    fs::permissions(folder_ / name, mode);
  }
  std::string read(const std::string& name) {
    std::ifstream file(folder_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
  }
  std::set<std::string> names() {
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder_))
      found.insert(entry.path().filename().string());
    return found;
  }

  fs::path folder_;
};

const auto nothing_reserved = [](const std::string&) { return false; };

TEST_F(DownloadFiles, ATargetAvoidsFilesPartialFilesLinksAndRunningDownloads) {
  write("report.pdf", "", fs::perms::owner_read);
  write(".report (1).pdf.part", "", fs::perms::owner_read);             // another download's
  fs::create_symlink(folder_ / "nowhere", folder_ / "report (2).pdf");  // dangling
  const auto target = choose_download_target(
      folder_, "report.pdf", [](const std::string& name) { return name == "report (3).pdf"; });
  ASSERT_TRUE(target) << target.error().message;
  EXPECT_EQ(target->name, "report (4).pdf");
  EXPECT_EQ(target->partial, folder_ / ".report (4).pdf.part");
}

TEST_F(DownloadFiles, ACompleteDownloadTakesItsNameAsAPlainFileOfTheUsersUmask) {
  write(".report.pdf.part", "content", fs::perms::all);  // 0777 as written
  const auto placed =
      move_into_place({.partial = folder_ / ".report.pdf.part", .name = "report.pdf"}, 022);
  ASSERT_TRUE(placed) << placed.error().message;
  EXPECT_EQ(*placed, folder_ / "report.pdf");
  EXPECT_EQ(names(), std::set<std::string>{"report.pdf"});
  EXPECT_EQ(read("report.pdf"), "content");
  struct stat status {};
  ASSERT_EQ(::stat(placed->c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0644u);

  write(".private.part", "x", fs::perms::owner_all);
  const auto narrow =
      move_into_place({.partial = folder_ / ".private.part", .name = "private"}, 077);
  ASSERT_TRUE(narrow);
  ASSERT_EQ(::stat(narrow->c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);
}

TEST_F(DownloadFiles, ANameTakenMeanwhileIsNeverReplaced) {
  const auto target = choose_download_target(folder_, "report.pdf", nothing_reserved);
  ASSERT_TRUE(target);
  write(".report.pdf.part", "download", fs::perms::owner_read | fs::perms::owner_write);
  // Another program saves a file of that name while the download runs.
  write("report.pdf", "theirs", fs::perms::owner_read);
  const auto placed = move_into_place(*target, 022);
  ASSERT_TRUE(placed) << placed.error().message;
  EXPECT_EQ(*placed, folder_ / "report (1).pdf");
  EXPECT_EQ(read("report.pdf"), "theirs");
  EXPECT_EQ(read("report (1).pdf"), "download");
  EXPECT_EQ(names(), (std::set<std::string>{"report.pdf", "report (1).pdf"}));
}

TEST_F(DownloadFiles, APartialThatIsNotARegularFileIsNotMoved) {
  // Something replaced the partial file with a link: it is neither followed nor renamed.
  write("elsewhere", "x", fs::perms::owner_all);
  fs::create_symlink(folder_ / "elsewhere", folder_ / ".report.pdf.part");
  EXPECT_FALSE(
      move_into_place({.partial = folder_ / ".report.pdf.part", .name = "report.pdf"}, 022));
  EXPECT_FALSE(fs::exists(folder_ / "report.pdf"));
  EXPECT_EQ(fs::status(folder_ / "elsewhere").permissions(), fs::perms::owner_all);
}

}  // namespace
}  // namespace quillora::shell::gtk
