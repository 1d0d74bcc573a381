// The focus file's writer: newest wins, bursts coalesce, failures are reported once, and
// nothing queued is lost when it stops.
#include "focus/writer.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "focus/file.h"
#include "focus_testing.h"

namespace quillora::focus {
namespace {

namespace fs = std::filesystem;

// A scratch folder, and a gate the writer's first save can be held at.
class FocusWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "quillora-writer-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override { fs::remove_all(root_); }

  // The writer asks for the directory before every save; this counts the saves and can
  // hold the first one until released.
  FileWriter::Directory directory(bool hold_first = false) {
    return [this, hold_first] {
      std::unique_lock lock(mutex_);
      if (hold_first && saves_ == 0) {
        held_ = true;
        gate_.notify_all();
        gate_.wait(lock, [this] { return released_; });
      }
      ++saves_;
      return root_;
    };
  }
  void wait_until_held() {
    std::unique_lock lock(mutex_);
    gate_.wait(lock, [this] { return held_; });
  }
  void release() {
    {
      const std::lock_guard lock(mutex_);
      released_ = true;
    }
    gate_.notify_all();
  }
  int saves() {
    const std::lock_guard lock(mutex_);
    return saves_;
  }
  FileWriter::Report collect() {
    return [this](const std::string& line) {
      const std::lock_guard lock(mutex_);
      reports_.push_back(line);
    };
  }

  fs::path root_;
  std::mutex mutex_;
  std::condition_variable gate_;
  bool held_ = false;
  bool released_ = false;
  int saves_ = 0;
  std::vector<std::string> reports_;
};

Copy numbered(std::uint64_t sequence, std::uint64_t current) {
  return Copy{record({"A", "B", "C"}, current, true), sequence};
}

TEST_F(FocusWriter, ABurstBecomesOneWriteOfTheNewestCopy) {
  FileWriter writer(directory(/*hold_first=*/true), collect());
  writer.write(numbered(1, 0));
  wait_until_held();
  for (std::uint64_t sequence = 2; sequence <= 50; ++sequence)
    writer.write(numbered(sequence, sequence % 3));
  release();
  writer.flush();
  EXPECT_EQ(load(root_), numbered(50, 50 % 3).focus);
  EXPECT_EQ(saves(), 2) << "the first save, then only the newest of the burst";
  EXPECT_TRUE(reports_.empty());
}

TEST_F(FocusWriter, AnOlderCopyNeverReplacesANewerOne) {
  FileWriter writer(directory(), collect());
  writer.write(numbered(7, 2));
  writer.flush();
  writer.write(numbered(6, 1));  // came from a thread that was slower to hand it over
  writer.write(numbered(7, 0));
  writer.flush();
  EXPECT_EQ(load(root_).current, 2u);
  EXPECT_EQ(saves(), 1);
}

TEST_F(FocusWriter, StoppingWritesWhatIsPending) {
  {
    FileWriter writer(directory(/*hold_first=*/true), collect());
    writer.write(numbered(1, 0));
    wait_until_held();
    writer.write(numbered(2, 1));
    release();
  }
  EXPECT_EQ(load(root_).current, 1u);
}

TEST_F(FocusWriter, AFailureIsReportedOncePerDistinctErrorAndTheNextSaveStillWrites) {
  const fs::path blocked = root_ / "blocked";
  std::atomic<bool> use_blocked = true;
  fs::create_directories(root_);
  { std::ofstream(blocked) << "a plain file where the directory should be"; }
  FileWriter writer([&] { return use_blocked ? blocked : root_; }, collect());
  for (std::uint64_t sequence = 1; sequence <= 3; ++sequence) {
    writer.write(numbered(sequence, 1));
    writer.flush();
  }
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_NE(reports_[0].find("could not be saved"), std::string::npos) << reports_[0];
  EXPECT_NE(reports_[0].find(blocked.string()), std::string::npos) << reports_[0];
  use_blocked = false;
  writer.write(numbered(4, 2));
  writer.flush();
  EXPECT_EQ(load(root_).current, 2u);
  EXPECT_EQ(reports_.size(), 1u);
}

}  // namespace
}  // namespace quillora::focus
