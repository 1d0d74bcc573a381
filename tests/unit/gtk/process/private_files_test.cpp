#include "shell/gtk/process/private_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace quillora::shell::gtk {
namespace {

namespace fs = std::filesystem;

mode_t mode_of(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

// The umask in force now, read without changing it for good.
mode_t current_umask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

TEST(PrivateFiles, MakesNewFilesPrivateWhileItLivesAndNarrowsOldOnes) {
  std::string pattern = (fs::temp_directory_path() / "private-files-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path scratch = pattern;
  const fs::path data = scratch / "data";
  const mode_t before = ::umask(022);
  fs::create_directories(data / "storage");
  std::ofstream(data / "cookies.sqlite") << "session";
  {
    PrivateFiles private_files({data, scratch / "missing"}, "quillora-test");
    EXPECT_EQ(private_files.user_umask(), 022u);
    EXPECT_EQ(current_umask(), 077u);
    std::ofstream(data / "storage" / "new") << "written by a web process";
  }
  EXPECT_EQ(current_umask(), 022u) << "the user's umask comes back";
  ::umask(before);
  // The walk has ended by now, whatever it raced with.
  EXPECT_EQ(mode_of(data), 0700u);
  EXPECT_EQ(mode_of(data / "storage"), 0700u);
  EXPECT_EQ(mode_of(data / "cookies.sqlite"), 0600u);
  EXPECT_EQ(mode_of(data / "storage" / "new"), 0600u);
  fs::remove_all(scratch);
}

}  // namespace
}  // namespace quillora::shell::gtk
