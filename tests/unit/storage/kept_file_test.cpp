// A file the program could not use is kept beside it, never replaced, and only the three
// newest kept copies stay.
#include "storage/kept_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace quillora::storage {
namespace {

namespace fs = std::filesystem;

class KeptFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "quillora-kept-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override { fs::remove_all(root_); }

  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(root_ / name, std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) {
    std::ifstream in(root_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::vector<std::string> names() {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(root_))
      found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
  }

  fs::path root_;
};

TEST_F(KeptFile, TheNameSaysWhatAndWhenInLocalTime) {
  const char* zone = ::getenv("TZ");
  const std::string saved_zone = zone != nullptr ? zone : "";
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  const auto when = std::chrono::system_clock::from_time_t(1797416100);  // 2026-12-16 10:15:00 UTC
  EXPECT_EQ(kept_name("focus.json", when), "focus.json.unreadable-20261216-101500");
  if (zone != nullptr)
    ::setenv("TZ", saved_zone.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
}

TEST_F(KeptFile, TheFileKeepsItsNameAndGetsTheKeptOneWithoutReplacingAnything) {
  write("focus.json", "{\"current\":\"0\"}");
  write("focus.json.unreadable-20261216-101500", "kept at another start in that second");
  const auto kept = keep_file(root_, "focus.json", "focus.json.unreadable-20261216-101500");
  ASSERT_TRUE(kept && *kept);
  EXPECT_EQ(**kept, root_ / "focus.json.unreadable-20261216-101500-1");
  EXPECT_EQ(read("focus.json.unreadable-20261216-101500-1"), "{\"current\":\"0\"}");
  EXPECT_EQ(read("focus.json.unreadable-20261216-101500"), "kept at another start in that second");
  EXPECT_EQ(read("focus.json"), "{\"current\":\"0\"}") << "still there until a save replaces it";

  // Gone meanwhile: nothing to keep, and nothing made.
  fs::remove(root_ / "focus.json");
  const auto nothing = keep_file(root_, "focus.json", "focus.json.unreadable-20261216-101501");
  ASSERT_TRUE(nothing);
  EXPECT_FALSE(*nothing);
  EXPECT_EQ(names().size(), 2u);
}

// A run that kept the file and ended before its save replaced it: the next one finds it
// kept already, and a second copy would push an older, different one out.
TEST_F(KeptFile, AFileKeptBeforeIsNotKeptAgain) {
  write("focus.json", "unusable");
  EXPECT_EQ(kept_already(root_, "focus.json"), std::nullopt);
  const auto first = keep_file(root_, "focus.json", "focus.json.unreadable-20261216-101500");
  ASSERT_TRUE(first && *first);
  EXPECT_EQ(kept_already(root_, "focus.json"), **first);
  const auto again = keep_file(root_, "focus.json", "focus.json.unreadable-20261216-111500");
  ASSERT_TRUE(again && *again);
  EXPECT_EQ(**again, **first);
  EXPECT_EQ(names(),
            (std::vector<std::string>{"focus.json", "focus.json.unreadable-20261216-101500"}));
}

TEST_F(KeptFile, AFolderInTheFilesPlaceIsMovedAside) {
  fs::create_directory(root_ / "focus.json");
  write("focus.json/inside", "x");
  const auto kept = keep_file(root_, "focus.json", "focus.json.unreadable-20261216-101500");
  ASSERT_TRUE(kept && *kept);
  EXPECT_EQ(read("focus.json.unreadable-20261216-101500/inside"), "x");
  EXPECT_FALSE(fs::exists(root_ / "focus.json"));
}

TEST_F(KeptFile, OnlyTheThreeNewestKeptCopiesStayAndNothingElseIsTouched) {
  for (const char* old :
       {"focus.json.unreadable-20251201-080000", "focus.json.unreadable-20260301-090000",
        "focus.json.unreadable-20261101-100000"})
    write(old, old);
  write("windows.json.unreadable-20200101-000000", "another file's");
  write("windows.json", "{}");
  write("focus.json", "newest");
  ASSERT_TRUE(keep_file(root_, "focus.json", "focus.json.unreadable-20261216-101500"));
  EXPECT_EQ(names(),
            (std::vector<std::string>{"focus.json", "focus.json.unreadable-20260301-090000",
                                      "focus.json.unreadable-20261101-100000",
                                      "focus.json.unreadable-20261216-101500", "windows.json",
                                      "windows.json.unreadable-20200101-000000"}));
}

TEST_F(KeptFile, ANameTheFolderRefusesFailsAndLeavesTheFile) {
  write("focus.json", "mine");
  const auto kept = keep_file(root_, "focus.json", std::string(300, 'k'));  // past NAME_MAX
  ASSERT_FALSE(kept);
  EXPECT_NE(kept.error().message.find("cannot keep"), std::string::npos) << kept.error().message;
  EXPECT_EQ(names(), std::vector<std::string>{"focus.json"});
}

}  // namespace
}  // namespace quillora::storage
