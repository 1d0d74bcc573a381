#include "storage/private_tree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace quillora::storage {
namespace {

namespace fs = std::filesystem;

class PrivateTree : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "private-tree-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    scratch_ = pattern;
    root_ = scratch_ / "app";
    outside_ = scratch_ / "outside";
    fs::create_directories(root_);
    fs::create_directories(outside_);
  }
  void TearDown() override {
    // Leaves nothing the test itself could not remove (a 0000 folder, say).
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(scratch_, ignored))
      if (!entry.is_symlink()) fs::permissions(entry.path(), fs::perms::owner_all, ignored);
    fs::remove_all(scratch_);
  }

  static void file(const fs::path& path, mode_t mode) {
    std::ofstream(path) << "x";
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
  }
  static void folder(const fs::path& path, mode_t mode) {
    fs::create_directory(path);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
  }
  static mode_t mode_of(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
  }

  fs::path scratch_;
  fs::path root_;
  fs::path outside_;
};

// What an older version or WebKit under umask 022 left, and what is private already.
TEST_F(PrivateTree, TakesGroupAndOtherBitsFromEveryFolderAndFileBelow) {
  ASSERT_EQ(::chmod(root_.c_str(), 0755), 0);
  folder(root_ / "storage", 0777);
  folder(root_ / "storage" / "deep", 02750);
  folder(root_ / "already", 0700);
  file(root_ / "cookies.sqlite", 0644);
  file(root_ / "storage" / "localstorage.sqlite3", 0666);
  file(root_ / "storage" / "deep" / "record", 0640);
  file(root_ / "storage" / "deep" / "tool", 04755);
  file(root_ / "already" / "private", 0600);
  file(root_ / "already" / "owner-read-only", 0400);
  ASSERT_EQ(::mkfifo((root_ / "pipe").c_str(), 0600), 0);
  ASSERT_EQ(::chmod((root_ / "pipe").c_str(), 0666), 0);

  const struct {
    fs::path path;
    mode_t mode;
  } expected[] = {
      {root_, 0700},
      {root_ / "storage", 0700},
      {root_ / "storage" / "deep", 0700},
      {root_ / "already", 0700},
      {root_ / "cookies.sqlite", 0600},
      {root_ / "storage" / "localstorage.sqlite3", 0600},
      {root_ / "storage" / "deep" / "record", 0600},
      {root_ / "storage" / "deep" / "tool", 0700},
      {root_ / "already" / "private", 0600},
      {root_ / "already" / "owner-read-only", 0400},
      {root_ / "pipe", 0600},  // changed without being opened, which would block
  };
  const Narrowing narrowing = narrow_to_owner(root_);
  EXPECT_EQ(narrowing.failed, 0u) << narrowing.first_failure.value_or("");
  EXPECT_EQ(narrowing.narrowed, 8u);
  for (const auto& row : expected)
    EXPECT_EQ(mode_of(row.path), row.mode) << row.path;
  EXPECT_EQ(narrow_to_owner(root_).narrowed, 0u) << "a second walk finds nothing to do";
}

// Links inside may point anywhere, and a folder given as a link is not the app's own.
TEST_F(PrivateTree, NeverFollowsOrChangesALink) {
  file(outside_ / "notes", 0644);
  folder(outside_ / "shared", 0755);
  file(outside_ / "shared" / "inside", 0644);
  fs::create_symlink(outside_ / "notes", root_ / "to-file");
  fs::create_symlink(outside_ / "shared", root_ / "to-folder");
  fs::create_symlink(outside_ / "gone", root_ / "dangling");
  file(root_ / "own", 0644);

  const Narrowing narrowing = narrow_to_owner(root_);
  EXPECT_EQ(narrowing.failed, 0u) << narrowing.first_failure.value_or("");
  EXPECT_EQ(mode_of(root_ / "own"), 0600u);
  EXPECT_EQ(mode_of(outside_ / "notes"), 0644u);
  EXPECT_EQ(mode_of(outside_ / "shared"), 0755u);
  EXPECT_EQ(mode_of(outside_ / "shared" / "inside"), 0644u);
  EXPECT_TRUE(fs::is_symlink(root_ / "to-file"));

  const fs::path linked_root = scratch_ / "linked-app";
  fs::create_symlink(outside_ / "shared", linked_root);
  const Narrowing refused = narrow_to_owner(linked_root);
  EXPECT_EQ(refused.failed, 1u);
  EXPECT_NE(refused.first_failure.value_or("").find(linked_root.string()), std::string::npos);
  EXPECT_EQ(mode_of(outside_ / "shared"), 0755u);
  EXPECT_EQ(mode_of(outside_ / "shared" / "inside"), 0644u);
}

TEST_F(PrivateTree, AMissingFolderIsNoFailure) {
  const Narrowing narrowing = narrow_to_owner(root_ / "not-yet");
  EXPECT_EQ(narrowing.narrowed, 0u);
  EXPECT_EQ(narrowing.failed, 0u);
  EXPECT_FALSE(fs::exists(root_ / "not-yet"));
}

// A folder the owner cannot list (its own doing) is reported, and its siblings are still
// narrowed. Root lists anything, so this only shows for other users.
TEST_F(PrivateTree, AnUnlistableFolderIsReportedAndTheRestStillNarrowed) {
  if (::geteuid() == 0) GTEST_SKIP() << "root can list any folder";
  folder(root_ / "locked", 0055);
  file(root_ / "sibling", 0644);
  const Narrowing narrowing = narrow_to_owner(root_);
  EXPECT_EQ(narrowing.failed, 1u);
  EXPECT_NE(narrowing.first_failure.value_or("").find("locked"), std::string::npos);
  EXPECT_EQ(mode_of(root_ / "locked"), 0000u);
  EXPECT_EQ(mode_of(root_ / "sibling"), 0600u);
}

}  // namespace
}  // namespace quillora::storage
