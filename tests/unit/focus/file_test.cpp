#include "focus/file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "focus/json.h"
#include "unit/focus/focus_testing.h"

namespace quillora::focus {
namespace {

namespace fs = std::filesystem;

class FocusFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "focus-file-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override { fs::remove_all(root_); }

  static void write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Every entry below `directory`, relative to it, sorted.
  static std::vector<std::string> tree(const fs::path& directory) {
    std::vector<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(directory)) {
      entries.push_back(fs::relative(entry.path(), directory).string());
    }
    std::sort(entries.begin(), entries.end());
    return entries;
  }
  static mode_t mode_of(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
  }

  fs::path root_;
};

constexpr const char* not_a_record = "it is not a focus file this version can read";

TEST_F(FocusFile, OnlyAMissingFileGivesTheDefaultRecordSilently) {
  write(root_ / "plain", "{}");
  // No folder, and a plain file where the folder should be, are no focus file either.
  for (const fs::path& directory : {root_, root_ / "not" / "there", root_ / "plain"}) {
    const Loaded loaded = load(directory);
    EXPECT_EQ(loaded.focus, Focus{}) << directory;
    EXPECT_EQ(loaded.unreadable, std::nullopt) << directory;
  }
  EXPECT_EQ(tree(root_), std::vector<std::string>{"plain"});
}

TEST_F(FocusFile, AFileThisVersionCannotReadGivesTheDefaultRecordAndWhyAndStaysUntouched) {
  const std::string unusable[] = {
      "",
      "\xEF\xBB\xBF{\"rotate\":false}",
      "{\"rotate\":false} trailing",
      "{\"rotate\":false,\"areas\":[{\"name\":\"\xC3\x28\"}]}",  // invalid UTF-8
      "{\"current\":-1}",
      R"({"areas":[{"name":"Write"}],"current":"0","rotate":true})",  // a newer version's
      "\x00\x01\x02garbage",
  };
  for (const auto& bytes : unusable) {
    write(root_ / file_name, bytes);
    const Loaded loaded = load(root_);
    EXPECT_EQ(loaded.focus, Focus{}) << bytes;
    EXPECT_EQ(loaded.unreadable, not_a_record) << bytes;
    EXPECT_EQ(read(root_ / file_name), bytes);
  }
}

TEST_F(FocusFile, NonRegularFileInItsPlaceIsRejected) {
  fs::create_directory(root_ / file_name);
  EXPECT_EQ(load(root_).unreadable, "it is not a regular file");
  fs::remove(root_ / file_name);

  // A FIFO with no writer would block a plain open for reading.
  ASSERT_EQ(::mkfifo((root_ / file_name).c_str(), 0600), 0);
  const Loaded loaded = load(root_);
  EXPECT_EQ(loaded.focus, Focus{});
  EXPECT_EQ(loaded.unreadable, "it is not a regular file");
}

TEST_F(FocusFile, AFileOverOneMebibyteIsNotEvenRead) {
  // A valid record padded with spaces: only its size can refuse it.
  const std::string record = R"({"areas":[{"name":"A"}],"current":0,"rotate":false})";
  const struct {
    std::size_t size;
    bool read;
  } rows[] = {{max_file_size, true}, {max_file_size + 1, false}, {50u << 20, false}};
  for (const auto& row : rows) {
    write(root_ / file_name, record + std::string(row.size - record.size(), ' '));
    const Loaded loaded = load(root_);
    EXPECT_EQ(loaded.focus.areas.size(), row.read ? 1u : 0u) << row.size;
    EXPECT_EQ(loaded.unreadable,
              row.read ? std::nullopt : std::optional<std::string>("it is larger than 1024 KiB"))
        << row.size;
    EXPECT_EQ(fs::file_size(root_ / file_name), row.size) << "left as it is";
  }
}

// A process out of file descriptors stands in for a network home that does not answer
// yet: the file is there, and opening it fails.
TEST_F(FocusFile, AFileThatCannotBeReadIsReadAgainAndOnlyThenReported) {
  write(root_ / file_name, R"({"areas":[{"name":"A"}],"current":0,"rotate":false})");
  struct rlimit usual {};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &usual), 0);
  const int lowest_free = ::dup(0);
  ASSERT_GE(lowest_free, 0);
  ::close(lowest_free);
  struct rlimit exhausted = usual;
  exhausted.rlim_cur = static_cast<rlim_t>(lowest_free);  // every further open fails
  const auto tries = [&](int lift_at_wait, int& waits) {
    return ReadAgain{.waits = {std::chrono::milliseconds(1), std::chrono::milliseconds(1),
                               std::chrono::milliseconds(1)},
                     .sleep = [&waits, lift_at_wait, &usual](std::chrono::milliseconds) {
                       if (++waits == lift_at_wait) ::setrlimit(RLIMIT_NOFILE, &usual);
                     }};
  };

  int waits = 0;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &exhausted), 0);
  const Loaded answered = load(root_, tries(2, waits));
  ::setrlimit(RLIMIT_NOFILE, &usual);
  EXPECT_EQ(waits, 2);
  EXPECT_EQ(answered.focus.areas.size(), 1u);
  EXPECT_EQ(answered.unreadable, std::nullopt);

  waits = 0;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &exhausted), 0);
  const Loaded never = load(root_, tries(0, waits));
  ::setrlimit(RLIMIT_NOFILE, &usual);
  EXPECT_EQ(waits, 3) << "read once and again after every wait";
  EXPECT_EQ(never.focus, Focus{});
  EXPECT_EQ(never.unreadable, "it cannot be read (Too many open files)");
}

TEST_F(FocusFile, LoadsAStoredRecordExactlyAsWritten) {
  write(root_ / file_name,
        R"({"areas":[{"name":" one "},{"name":""},{"name":"3"},{"name":"4"},{"name":"5"},)"
        R"({"name":"6"},{"name":"7"},{"name":"8"}],"current":9,"rotate":false,"colour":"red"})"
        "\n\n");
  EXPECT_EQ(load(root_).focus, record({" one ", "", "3", "4", "5", "6", "7", "8"}, 9, false));
}

TEST_F(FocusFile, SaveWritesTheFileFormAndLoadReadsItBack) {
  const fs::path directory = root_ / "config" / "app.quillora.desktop";
  const Focus focus = record({"Deep work",
                              "\xC3\x89"
                              "crire \"vite\""},
                             1, false);
  ASSERT_TRUE(save(directory, focus));
  EXPECT_EQ(read(directory / file_name), to_file_json(focus));
  EXPECT_EQ(load(directory).focus, focus);
  // The temporary file is renamed away, not left behind.
  EXPECT_EQ(tree(root_), (std::vector<std::string>{"config", "config/app.quillora.desktop",
                                                   "config/app.quillora.desktop/focus.json"}));
}

TEST_F(FocusFile, SaveReplacesTheWholeFileAndDropsUnknownKeys) {
  write(root_ / file_name, R"({"colour":"red","areas":[{"name":"old"}],"current":0})");
  ASSERT_TRUE(save(root_, Focus{}));
  EXPECT_EQ(read(root_ / file_name),
            "{\n  \"areas\": [],\n  \"current\": 0,\n  \"rotate\": true\n}");
  EXPECT_EQ(tree(root_), std::vector<std::string>{"focus.json"});
}

TEST_F(FocusFile, FilesAndLinksAtTemporaryNamesAreNeverFollowedOrOverwritten) {
  // Another user's file behind a link where an older version wrote its temporary file, a
  // plain file there, and links where this version names its new file before the rename.
  write(root_ / "victim", "keep me");
  fs::create_directory(root_ / "config");
  fs::create_symlink(root_ / "victim", root_ / "config" / "focus.json.tmp");
  for (int attempt = 0; attempt < 3; ++attempt) {
    fs::create_symlink(root_ / "victim", root_ / "config" /
                                             ("focus.json.tmp-" + std::to_string(::getpid()) + "-" +
                                              std::to_string(attempt)));
  }
  const Focus focus = record({"A"}, 0, true);
  ASSERT_TRUE(save(root_ / "config", focus));
  EXPECT_EQ(load(root_ / "config").focus, focus);
  EXPECT_EQ(read(root_ / "victim"), "keep me");
  EXPECT_TRUE(fs::is_symlink(root_ / "config" / "focus.json.tmp"));
}

// A younger one may be another process's, about to be renamed into place.
TEST_F(FocusFile, TemporaryFilesACrashLeftAMinuteAgoAreRemovedByTheNextSave) {
  write(root_ / "focus.json.tmp-123-0", "half a rec");
  write(root_ / "focus.json.tmp-456-7", "");
  write(root_ / "focus.json.tmp", "{\"areas\":[");  // the fixed name older versions used
  write(root_ / "focus.json.tmp-789-0", "another process's, just written");
  const auto two_minutes_ago = fs::file_time_type::clock::now() - std::chrono::minutes(2);
  for (const char* old : {"focus.json.tmp-123-0", "focus.json.tmp-456-7", "focus.json.tmp"})
    fs::last_write_time(root_ / old, two_minutes_ago);
  ASSERT_TRUE(save(root_, Focus{}));
  EXPECT_EQ(tree(root_), (std::vector<std::string>{"focus.json", "focus.json.tmp-789-0"}));
}

// Other users may be able to enter the home folder: what is saved is the user's alone,
// whatever the umask (0277 would even leave the owner unable to write the file again).
// Existing folders above are not the save's to change.
TEST_F(FocusFile, SaveMakesMissingDirectoriesAndTheFilePrivateWhateverTheUmask) {
  for (mode_t mask : {mode_t{022}, mode_t{0}, mode_t{077}, mode_t{0277}}) {
    const fs::path shared = root_ / ("umask" + std::to_string(mask));
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms(0755));
    const mode_t previous = ::umask(mask);
    const auto saved = save(shared / "made" / "nested", Focus{});
    const auto saved_again = save(shared / "made" / "nested", record({"A"}, 0, true));
    ::umask(previous);
    ASSERT_TRUE(saved) << saved.error().message;
    ASSERT_TRUE(saved_again) << saved_again.error().message;
    EXPECT_EQ(mode_of(shared), 0755u);
    EXPECT_EQ(mode_of(shared / "made"), 0700u);
    EXPECT_EQ(mode_of(shared / "made" / "nested"), 0700u);
    EXPECT_EQ(mode_of(shared / "made" / "nested" / file_name), 0600u);
  }
}

// A file an older version saved readable by everyone is replaced by a private one.
TEST_F(FocusFile, SaveOverAFileReadableByOthersLeavesAPrivateOne) {
  write(root_ / file_name, "{}");
  fs::permissions(root_ / file_name, fs::perms(0644));
  ASSERT_TRUE(save(root_, Focus{}));
  EXPECT_EQ(mode_of(root_ / file_name), 0600u);
}

TEST_F(FocusFile, PlainFileInPlaceOfTheDirectoryFailsAndWritesNothing) {
  write(root_ / "plain", "keep me");
  for (const fs::path& directory : {root_ / "plain", root_ / "plain" / "below"}) {
    const auto saved = save(directory, Focus{});
    ASSERT_FALSE(saved);
    EXPECT_NE(saved.error().message.find("cannot create directory"), std::string::npos)
        << saved.error().message;
  }
  EXPECT_EQ(read(root_ / "plain"), "keep me");
  EXPECT_EQ(tree(root_), std::vector<std::string>{"plain"});
}

TEST_F(FocusFile, FailureToRenameIsReported) {
  fs::create_directories(root_ / file_name / "occupied");
  const auto saved = save(root_, Focus{});
  ASSERT_FALSE(saved);
  EXPECT_NE(saved.error().message.find("cannot rename"), std::string::npos)
      << saved.error().message;
  EXPECT_TRUE(fs::is_directory(root_ / file_name));
}

}  // namespace
}  // namespace quillora::focus
