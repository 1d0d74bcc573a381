// Keeps the focus file up to date from a thread of its own, so that no change waits for
// the disk: one writer takes the newest copy it was given, a burst of changes becomes
// one write, and an older copy never replaces a newer one on disk.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "base/error.h"
#include "focus/service.h"

namespace quillora::focus {

class FileWriter {
 public:
  // Where the file goes, asked afresh for every save; an error fails that save.
  using Directory = std::function<Result<std::filesystem::path>()>;
  // Receives one line for each distinct failure, and for each distinct warning.
  using Report = std::function<void(const std::string& line)>;

  FileWriter(Directory directory, Report report);
  // Writes what is still pending, then stops.
  ~FileWriter();
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  // Queues `copy` unless a newer one was queued already; returns at once.
  void write(const Copy& copy);
  // Returns once every copy queued so far is on disk, or its save failed and was reported.
  void flush();

 private:
  void run();
  void report_once(const std::string& line);

  Directory directory_;
  Report report_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<Copy> pending_;
  std::uint64_t queued_ = 0;   // the newest sequence number queued
  std::uint64_t handled_ = 0;  // the newest sequence number written or failed
  bool stopping_ = false;
  std::set<std::string, std::less<>> reported_;
  std::thread thread_;  // last: it starts once everything it uses exists
};

// Writes `line` to standard error.
void report_to_stderr(const std::string& line);

}  // namespace quillora::focus
