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
#include <optional>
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

// The time zone for one scope, as the user's session would set it.
class ZoneForScope {
 public:
  explicit ZoneForScope(const char* zone) {
    if (const char* before = ::getenv("TZ"); before != nullptr) saved_ = before;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ZoneForScope() {
    if (saved_)
      ::setenv("TZ", saved_->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }
  ZoneForScope(const ZoneForScope&) = delete;
  ZoneForScope& operator=(const ZoneForScope&) = delete;

 private:
  std::optional<std::string> saved_;
};

std::chrono::system_clock::time_point at(time_t seconds) {
  return std::chrono::system_clock::from_time_t(seconds);
}

constexpr time_t december_16_10_15_utc = 1797416100;  // 2026-12-16 10:15:00 UTC
// New York's clocks go back from 02:00 EDT to 01:00 EST on 2026-11-01 (06:00 UTC).
constexpr time_t november_1_05_50_utc = 1793512200;  // 01:50 EDT
constexpr time_t november_1_06_20_utc = 1793514000;  // 01:20 EST, half an hour later
constexpr const char* new_york = "EST5EDT,M3.2.0,M11.1.0";

TEST_F(KeptFile, TheNameSaysWhatAndWhenInUtcWhateverTheZone) {
  for (const char* zone : {"UTC0", new_york, "JST-9", "NZST-12NZDT,M9.5.0,M4.1.0/3"}) {
    ZoneForScope in_zone(zone);
    EXPECT_EQ(kept_name("focus.json", at(december_16_10_15_utc)),
              "focus.json.unreadable-20261216-101500Z")
        << zone;
  }
  // The hour the autumn change repeats: half an hour later is still a later name.
  ZoneForScope in_zone(new_york);
  EXPECT_EQ(kept_name("focus.json", at(november_1_05_50_utc)),
            "focus.json.unreadable-20261101-055000Z");
  EXPECT_LT(kept_name("focus.json", at(november_1_05_50_utc)),
            kept_name("focus.json", at(november_1_06_20_utc)));
}

// Earlier copies whose names sort after the one kept now: the new copy is never the one
// removed, and it is there when keep_file says where it is.
TEST_F(KeptFile, TheCopyJustMadeStaysWhateverTheEarlierNamesSay) {
  struct Case {
    const char* what;
    const char* zone;
    time_t now;
    std::vector<std::string> earlier;  // oldest first
  };
  const std::vector<Case> cases = {
      // An earlier version named copies in Tokyo's local time; the user has since moved to
      // New York, and those names read hours later than the one kept now.
      {"a zone moved west",
       new_york,
       december_16_10_15_utc,
       {"focus.json.unreadable-20261216-170000", "focus.json.unreadable-20261216-180000",
        "focus.json.unreadable-20261216-190000"}},
      // Copies kept in local daylight time just before the clocks went back.
      {"the autumn change",
       new_york,
       november_1_06_20_utc,
       {"focus.json.unreadable-20261101-015000", "focus.json.unreadable-20261101-015500",
        "focus.json.unreadable-20261101-015900"}},
      // Kept while the clock was a day ahead, then set right.
      {"a clock set back",
       "UTC0",
       december_16_10_15_utc,
       {"focus.json.unreadable-20261217-090000Z", "focus.json.unreadable-20261217-091000Z",
        "focus.json.unreadable-20261217-092000Z"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    for (const auto& entry : fs::directory_iterator(root_))
      fs::remove_all(entry.path());
    for (const std::string& name : test.earlier)
      write(name, name);
    write("focus.json", "the user's only copy");
    ZoneForScope in_zone(test.zone);
    const std::string name = kept_name("focus.json", at(test.now));

    const auto kept = keep_file(root_, "focus.json", name);

    ASSERT_TRUE(kept && *kept) << (kept ? "" : kept.error().message);
    EXPECT_EQ(**kept, root_ / name);
    EXPECT_EQ(read(name), "the user's only copy");
    std::vector<std::string> expected = {test.earlier[1], test.earlier[2], name, "focus.json"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names(), expected) << "the oldest earlier copy goes, and only it";
  }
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
