#include "focus/writer.h"

#include <cstdio>
#include <utility>

#include "focus/file.h"

namespace quillora::focus {

FileWriter::FileWriter(Directory directory, Report report)
    : directory_(std::move(directory)), report_(std::move(report)), thread_([this] { run(); }) {}

FileWriter::~FileWriter() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void FileWriter::write(const Copy& copy) {
  {
    const std::lock_guard lock(mutex_);
    if (copy.sequence <= queued_) return;
    queued_ = copy.sequence;
    pending_ = copy;
  }
  changed_.notify_all();
}

void FileWriter::flush() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return handled_ >= queued_; });
}

void FileWriter::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return pending_.has_value() || stopping_; });
    if (!pending_) return;  // stopping, and nothing left to write
    const Copy copy = *std::exchange(pending_, std::nullopt);
    lock.unlock();
    const auto directory = directory_();
    const auto saved = directory ? save(*directory, copy.focus)
                                 : Result<Saved>(std::unexpected(directory.error()));
    lock.lock();
    // The change lives on in memory and in the tray; the next one writes the whole record
    // again. The user hears of a failure once, not at every change.
    if (!saved)
      report_once("quillora-desktop: the focus areas could not be saved: " + saved.error().message);
    else if (saved->warning)
      report_once("quillora-desktop: the focus areas were saved, but " + *saved->warning);
    handled_ = copy.sequence;
    changed_.notify_all();
  }
}

void FileWriter::report_once(const std::string& line) {
  if (reported_.insert(line).second) report_(line);
}

void report_to_stderr(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace quillora::focus
