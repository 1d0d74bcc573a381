#include "storage/file_writer.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "base/report.h"
#include "storage/durable_file.h"

namespace quillora::storage {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// While the program ends, a failed save is tried again this soon.
constexpr milliseconds finishing_wait{250};
constexpr milliseconds destructor_bound = std::chrono::seconds(3);

// One file: what is still to be written, and how its saves have gone.
struct Slot {
  std::string what;
  std::string legacy_temporary;
  std::optional<std::string> bytes;  // not on disk yet
  std::uint64_t version = 0;         // of the newest content queued
  std::uint64_t tried = 0;           // the newest version a save was tried with
  Clock::time_point due{};
  std::optional<Clock::time_point> unsaved_since;
  // Failures in a row: when the first was, when to try again, and how long the last wait was.
  std::optional<Clock::time_point> failing_since;
  Clock::time_point retry_at{};
  milliseconds wait{0};
  bool told_failing = false;
  std::string last_error;
  FileWriter::Preparation preparation;
};

}  // namespace

struct FileWriter::Shared {
  Shared(Directory directory, Listener listener, WriterTiming timing)
      : directory(std::move(directory)),
        listener(std::move(listener)),
        timing(timing),
        report_once(this->listener.report) {}

  Directory directory;
  Listener listener;
  WriterTiming timing;
  ReportOnce report_once;
  std::mutex mutex;
  std::condition_variable changed;
  std::map<std::string, Slot, std::less<>> slots;
  int flushing = 0;        // flush() calls waiting: untried content is due at once
  bool finishing = false;  // the program ends: everything is due at once
  bool stopped = false;    // the thread leaves, and reports nothing more
  bool saving = false;

  bool due(const Slot& slot, Clock::time_point now) const {
    if (!slot.bytes) return false;
    // A flush tries at once what it waits for; while the program ends, only a failed
    // save's short wait holds a file back.
    if (flushing > 0 && slot.tried < slot.version) return true;
    return now >= when_due(slot);
  }
  Clock::time_point when_due(const Slot& slot) const {
    return finishing ? slot.retry_at : slot.due;
  }
};

namespace {

using Shared = FileWriter::Shared;

void succeeded(Shared& shared, Slot& slot, std::uint64_t version, const Saved& saved) {
  if (slot.version == version) {
    slot.bytes.reset();
    slot.unsaved_since.reset();
  }
  slot.failing_since.reset();
  slot.retry_at = {};
  slot.wait = milliseconds{0};
  slot.told_failing = false;
  slot.last_error.clear();
  if (saved.warning) shared.report_once(slot.what + " were saved, but " + *saved.warning);
}

void failed(Shared& shared, Slot& slot, const std::string& why) {
  const auto now = Clock::now();
  slot.last_error = why;
  shared.report_once(slot.what + " could not be saved: " + why);
  if (!slot.failing_since) slot.failing_since = now;
  slot.wait = slot.wait == milliseconds{0} ? shared.timing.first_wait
                                           : std::min(slot.wait * 2, shared.timing.longest_wait);
  slot.retry_at = now + (shared.finishing ? finishing_wait : slot.wait);
  slot.due = std::max(slot.due, slot.retry_at);
  // Not while the program ends: it says what was not saved instead, and a notice could
  // no longer be shown.
  if (!slot.told_failing && !shared.finishing &&
      now - *slot.failing_since >= shared.timing.failing_after) {
    slot.told_failing = true;
    if (shared.listener.failing) shared.listener.failing(slot.what, why);
  }
}

// Saves one file outside the lock; false when the writer stopped meanwhile.
bool save_one(Shared& shared, std::unique_lock<std::mutex>& lock, const std::string& file_name,
              Slot& slot) {
  const std::string bytes = *slot.bytes;
  const std::uint64_t version = slot.version;
  const FileWriter::Preparation preparation = slot.preparation;
  const std::string legacy_temporary = slot.legacy_temporary;
  shared.saving = true;
  lock.unlock();
  Result<Saved> saved = [&]() -> Result<Saved> {
    const auto directory = shared.directory();
    if (!directory) return std::unexpected(directory.error());
    if (preparation)
      if (Status prepared = preparation(*directory); !prepared)
        return std::unexpected(prepared.error());
    return save_durably(*directory, file_name, bytes, legacy_temporary);
  }();
  lock.lock();
  shared.saving = false;
  if (shared.stopped) return false;
  slot.tried = std::max(slot.tried, version);
  if (saved) {
    slot.preparation = nullptr;
    succeeded(shared, slot, version, *saved);
  } else {
    failed(shared, slot, saved.error().message);
  }
  shared.changed.notify_all();
  return true;
}

void run(const std::shared_ptr<Shared>& shared_pointer) {
  Shared& shared = *shared_pointer;
  std::unique_lock lock(shared.mutex);
  while (!shared.stopped) {
    const auto now = Clock::now();
    std::optional<Clock::time_point> wake;
    auto next = shared.slots.end();
    for (auto slot = shared.slots.begin(); slot != shared.slots.end(); ++slot) {
      if (shared.due(slot->second, now)) {
        next = slot;
        break;
      }
      if (slot->second.bytes) {
        const auto due = shared.when_due(slot->second);
        wake = std::min(wake.value_or(due), due);
      }
    }
    if (next != shared.slots.end()) {
      if (!save_one(shared, lock, next->first, next->second)) return;
    } else if (wake) {
      shared.changed.wait_until(lock, *wake);
    } else {
      shared.changed.wait(lock);
    }
  }
}

}  // namespace

FileWriter::FileWriter(Directory directory, Listener listener, WriterTiming timing)
    : shared_(std::make_shared<Shared>(std::move(directory), std::move(listener), timing)) {
  thread_ = std::thread([shared = shared_] { run(shared); });
}

FileWriter::~FileWriter() {
  if (thread_.joinable()) (void)finish(destructor_bound);
}

void FileWriter::write(FileContent content) {
  {
    const std::lock_guard lock(shared_->mutex);
    Slot& slot = shared_->slots[content.file_name];
    if (content.version <= slot.version) return;
    const auto now = Clock::now();
    slot.what = std::move(content.what);
    slot.legacy_temporary = std::move(content.legacy_temporary);
    slot.bytes = std::move(content.bytes);
    slot.version = content.version;
    if (!slot.unsaved_since) slot.unsaved_since = now;
    // A failing file waits for its next try whatever comes meanwhile.
    slot.due = std::max(
        std::min(now + content.settle, *slot.unsaved_since + shared_->timing.longest_settle),
        slot.retry_at);
  }
  shared_->changed.notify_all();
}

void FileWriter::prepare(const std::string& file_name, Preparation preparation) {
  const std::lock_guard lock(shared_->mutex);
  shared_->slots[file_name].preparation = std::move(preparation);
}

void FileWriter::flush() {
  std::unique_lock lock(shared_->mutex);
  std::map<std::string, std::uint64_t, std::less<>> versions;
  for (const auto& [file_name, slot] : shared_->slots)
    if (slot.bytes) versions[file_name] = slot.version;
  ++shared_->flushing;
  shared_->changed.notify_all();
  shared_->changed.wait(lock, [&] {
    return shared_->stopped ||
           std::all_of(versions.begin(), versions.end(), [&](const auto& entry) {
             return shared_->slots[entry.first].tried >= entry.second;
           });
  });
  --shared_->flushing;
}

std::vector<std::string> FileWriter::finish(std::chrono::milliseconds bound) {
  std::unique_lock lock(shared_->mutex);
  shared_->finishing = true;
  const auto now = Clock::now();
  for (auto& [file_name, slot] : shared_->slots)
    slot.retry_at = slot.due = now;
  shared_->changed.notify_all();
  shared_->changed.wait_until(lock, now + bound, [&] {
    return std::none_of(shared_->slots.begin(), shared_->slots.end(),
                        [](const auto& entry) { return entry.second.bytes.has_value(); });
  });
  std::vector<std::string> unsaved;
  for (const auto& [file_name, slot] : shared_->slots) {
    if (!slot.bytes) continue;
    const std::string why =
        slot.last_error.empty() ? "the disk did not answer in time" : slot.last_error;
    unsaved.push_back(slot.what + " (" + file_name + "): " + why);
  }
  shared_->stopped = true;
  const bool hung = shared_->saving;
  lock.unlock();
  shared_->changed.notify_all();
  // A save that hangs in the kernel cannot be interrupted: its thread is left to the end
  // of the process, holding only what it shares with this writer.
  if (hung)
    thread_.detach();
  else
    thread_.join();
  return unsaved;
}

}  // namespace quillora::storage
