// The writer of the program's files: newest wins, bursts coalesce, a failed save is tried
// again with no new change, a long failure is told once, and the end of the program
// saves what is pending within its bound, even past a save that hangs.
#include "storage/file_writer.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quillora::storage {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// Tries again at once, and calls a failure long after two tries.
const WriterTiming quick{.first_wait = milliseconds(5),
                         .longest_wait = milliseconds(20),
                         .failing_after = milliseconds(30),
                         .longest_settle = std::chrono::seconds(5)};

FileContent content(std::string bytes, std::uint64_t version, milliseconds settle = {}) {
  return {.file_name = "notes.json",
          .what = "the notes",
          .bytes = std::move(bytes),
          .version = version,
          .settle = settle,
          .legacy_temporary = {}};
}

// A scratch folder, saves counted, a gate the next save can be held at, and what the
// writer told.
class Writer : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "quillora-writer-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override { fs::remove_all(root_); }

  // Counts the saves; while `blocked` names a plain file the saves fail; `hold` keeps the
  // next save waiting until release().
  FileWriter::Directory directory() {
    return [state = state_, root = root_]() -> Result<fs::path> {
      std::unique_lock lock(state->mutex);
      if (state->hold) {
        state->held = true;
        state->gate.notify_all();
        state->gate.wait(lock, [&state] { return !state->hold; });
      }
      ++state->saves;
      if (state->gone) return fail("no folder any more");
      return state->failing ? root / "blocked" : root;
    };
  }
  FileWriter::Listener listener() {
    return {.report =
                [state = state_](const std::string& line) {
                  const std::lock_guard lock(state->mutex);
                  state->reports.push_back(line);
                },
            .failing =
                [state = state_](const std::string& what, const std::string& why) {
                  const std::lock_guard lock(state->mutex);
                  state->failing_told.push_back(what + ": " + why);
                }};
  }
  void hold() {
    const std::lock_guard lock(state_->mutex);
    state_->hold = true;
    state_->held = false;
  }
  void wait_until_held() {
    std::unique_lock lock(state_->mutex);
    state_->gate.wait(lock, [this] { return state_->held; });
  }
  void release() {
    {
      const std::lock_guard lock(state_->mutex);
      state_->hold = false;
    }
    state_->gate.notify_all();
  }
  void fail_saves(bool failing) {
    if (failing) std::ofstream(root_ / "blocked") << "a plain file where the folder should be";
    const std::lock_guard lock(state_->mutex);
    state_->failing = failing;
  }
  int saves() {
    const std::lock_guard lock(state_->mutex);
    return state_->saves;
  }
  std::string on_disk() {
    std::ifstream in(root_ / "notes.json", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Polls for something the writer's thread does at some point; never for timing.
  static bool eventually(const std::function<bool()>& condition) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(milliseconds(5));
    }
    return true;
  }

  struct State {
    std::mutex mutex;
    std::condition_variable gate;
    bool hold = false;
    bool held = false;
    bool failing = false;
    bool gone = false;
    int saves = 0;
    std::vector<std::string> reports;
    std::vector<std::string> failing_told;
  };
  fs::path root_;
  // Shared, as a hung save's thread may outlive the test body.
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

TEST_F(Writer, ABurstBecomesOneWriteOfTheNewestAndAnOlderOneNeverReplacesIt) {
  FileWriter writer(directory(), listener(), quick);
  hold();
  writer.write(content("1", 1));
  wait_until_held();
  for (std::uint64_t version = 2; version <= 50; ++version)
    writer.write(content(std::to_string(version), version));
  writer.write(content("older", 7));  // from a thread that was slower to hand it over
  release();
  writer.flush();
  EXPECT_EQ(on_disk(), "50");
  EXPECT_EQ(saves(), 2) << "the first save, then only the newest of the burst";
  EXPECT_TRUE(state_->reports.empty());
}

TEST_F(Writer, SettlingContentWaitsForTheBurstToEndAndAFlushDoesNotWait) {
  FileWriter writer(directory(), listener(), quick);
  for (std::uint64_t version = 1; version <= 100; ++version)
    writer.write(content(std::to_string(version), version, std::chrono::hours(1)));
  writer.flush();
  EXPECT_EQ(on_disk(), "100");
  EXPECT_EQ(saves(), 1);

  // Without a flush it is written once it settles.
  writer.write(content("settled", 101, milliseconds(20)));
  EXPECT_TRUE(eventually([&] { return on_disk() == "settled"; }));
  EXPECT_EQ(saves(), 2);
}

TEST_F(Writer, AFailedSaveIsTriedAgainWithNoNewChangeAndReportedOnce) {
  FileWriter writer(directory(), listener(), quick);
  fail_saves(true);
  writer.write(content("kept", 1));
  writer.flush();
  EXPECT_TRUE(eventually([&] { return saves() >= 3; })) << "tried again and again";
  fail_saves(false);
  EXPECT_TRUE(eventually([&] { return on_disk() == "kept"; }));
  const int after = saves();
  std::this_thread::sleep_for(milliseconds(100));
  EXPECT_EQ(saves(), after) << "nothing more to try once it is on disk";
  ASSERT_EQ(state_->reports.size(), 1u);
  EXPECT_NE(state_->reports[0].find("the notes could not be saved: "), std::string::npos)
      << state_->reports[0];
  EXPECT_NE(state_->reports[0].find((root_ / "blocked").string()), std::string::npos);
}

TEST_F(Writer, ASaveFailingLongerThanItsBoundIsToldOncePerRunOfFailures) {
  FileWriter writer(directory(), listener(), quick);
  fail_saves(true);
  writer.write(content("a", 1));
  EXPECT_TRUE(eventually([&] {
    const std::lock_guard lock(state_->mutex);
    return !state_->failing_told.empty();
  }));
  EXPECT_TRUE(eventually([&] { return saves() >= 8; }));
  {
    const std::lock_guard lock(state_->mutex);
    ASSERT_EQ(state_->failing_told.size(), 1u);
    EXPECT_TRUE(state_->failing_told[0].starts_with("the notes: cannot create directory"))
        << state_->failing_told[0];
  }
  // Saved, then failing again: a new run of failures is told again.
  fail_saves(false);
  EXPECT_TRUE(eventually([&] { return on_disk() == "a"; }));
  fail_saves(true);
  writer.write(content("b", 2));
  EXPECT_TRUE(eventually([&] {
    const std::lock_guard lock(state_->mutex);
    return state_->failing_told.size() == 2;
  }));
}

TEST_F(Writer, APreparationRunsOnceBeforeTheFirstSaveAndItsFailureFailsTheSave) {
  FileWriter writer(directory(), listener(), quick);
  std::atomic<int> runs = 0;
  std::atomic<bool> refuse = true;
  writer.prepare("notes.json", [&](const fs::path& folder) -> Status {
    ++runs;
    EXPECT_EQ(folder, root_);
    if (refuse) return fail("not yet");
    return {};
  });
  writer.write(content("first", 1));
  writer.flush();
  EXPECT_EQ(on_disk(), "") << "nothing replaced while the preparation fails";
  refuse = false;
  EXPECT_TRUE(eventually([&] { return on_disk() == "first"; }));
  const int runs_before = runs;
  writer.write(content("second", 2));
  writer.flush();
  EXPECT_EQ(on_disk(), "second");
  EXPECT_EQ(runs, runs_before) << "not run again once it succeeded";
}

TEST_F(Writer, FinishingWritesWhatIsPendingEvenWhileItWasWaitingToTryAgain) {
  FileWriter writer(directory(), listener(),
                    {.first_wait = std::chrono::hours(1),
                     .longest_wait = std::chrono::hours(1),
                     .failing_after = std::chrono::hours(1),
                     .longest_settle = std::chrono::hours(1)});
  fail_saves(true);
  writer.write(content("pending", 1, std::chrono::hours(1)));
  writer.flush();
  fail_saves(false);
  EXPECT_TRUE(writer.finish(std::chrono::seconds(10)).empty());
  EXPECT_EQ(on_disk(), "pending");
}

TEST_F(Writer, FinishingWithinItsBoundSaysWhatWasNotSaved) {
  // No folder to write into, so no save of a thread left behind can race the test's
  // removal of its own.
  {
    const std::lock_guard lock(state_->mutex);
    state_->gone = true;
  }
  {
    FileWriter writer(directory(), listener(), quick);
    writer.write(content("lost", 1));
    EXPECT_EQ(writer.finish(milliseconds(300)),
              std::vector<std::string>{"the notes (notes.json): no folder any more"});
  }
  // A save that hangs (a network home that stopped answering) is left behind; its thread
  // ends on its own later, holding only what it shares with the writer.
  FileWriter writer(directory(), listener(), quick);
  hold();
  writer.write(content("hung", 1));
  wait_until_held();
  EXPECT_EQ(writer.finish(milliseconds(200)),
            std::vector<std::string>{"the notes (notes.json): the disk did not answer in time"});
  release();
}

}  // namespace
}  // namespace quillora::storage
