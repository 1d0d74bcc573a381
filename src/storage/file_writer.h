// Saves the program's files from a thread of its own, so no change waits for the disk.
// For each file it keeps only the newest content it was given: a burst of changes becomes
// one write, an older content never replaces a newer one, and a content whose save
// failed stays pending and is written again later, so nothing the user changed is
// dropped while the program runs.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/error.h"

namespace quillora::storage {

struct WriterTiming {
  // After a failed save, the next try waits this long, doubling up to `longest_wait`.
  std::chrono::milliseconds first_wait = std::chrono::seconds(1);
  std::chrono::milliseconds longest_wait = std::chrono::minutes(1);
  // A file that has failed to save for this long is reported as failing, once.
  std::chrono::milliseconds failing_after = std::chrono::minutes(1);
  // However often a file changes, it is written at least this often.
  std::chrono::milliseconds longest_settle = std::chrono::seconds(5);
};

// One file's new content.
struct FileContent {
  std::string file_name;  // in the writer's directory
  std::string what;       // what it holds, for the user: "the focus areas"
  std::string bytes;
  std::uint64_t version = 0;  // a higher version is newer; older ones are ignored
  // Written once no newer content has come for this long (a burst of zoom steps).
  std::chrono::milliseconds settle{0};
  std::string legacy_temporary;  // a temporary file an older version may have left
};

class FileWriter {
 public:
  // Where the files go, asked afresh for every save; an error fails that save.
  using Directory = std::function<Result<std::filesystem::path>()>;
  // Called from the writer's thread; they must neither wait nor call back into the writer.
  struct Listener {
    // One line for each distinct failure or warning, without the program's name.
    std::function<void(const std::string& line)> report;
    // A file has failed to save for `failing_after`: once per run of failures, and not
    // once finish() has begun.
    std::function<void(const std::string& what, const std::string& why)> failing;
  };
  // A step that must succeed, once, before a file is first replaced.
  using Preparation = std::function<Status(const std::filesystem::path& directory)>;

  FileWriter(Directory directory, Listener listener, WriterTiming timing = {});
  // As finish() with a few seconds' bound, unless it ran already.
  ~FileWriter();
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  // Queues `content` unless a newer one of that file was queued already; returns at once.
  void write(FileContent content);
  void prepare(const std::string& file_name, Preparation preparation);
  // Returns once every content queued so far has been tried at least once (written, or
  // failed and waiting to be tried again); waits for no settling.
  void flush();
  // Writes whatever is pending now, trying failed saves again, for at most `bound`; then
  // stops the writer, even in the middle of a save that hangs (a network home). Returns
  // what could not be saved, one line for the user each.
  std::vector<std::string> finish(std::chrono::milliseconds bound);

  // What the writer shares with its thread, which may outlive it in a hung save.
  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
  std::thread thread_;  // last: it starts once everything it uses exists
};

}  // namespace quillora::storage
