// The focus service: the one focus record of the running application. It applies the
// changes, numbers every copy it hands out, and gives each copy to its subscribers (the
// file writer and the tray) in the order of the changes. Safe to use from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "focus/focus.h"

namespace quillora::focus {

// A copy of the record; a copy with a higher sequence number is newer.
struct Copy {
  Focus focus;
  std::uint64_t sequence = 0;
};

using Change = std::function<void(Focus&)>;
// Called with every copy the service makes, on the thread that made the change, after
// the record's lock is released. Copies may reach a subscriber out of order when two
// threads change the record at once: the sequence number tells which is newer.
using Subscriber = std::function<void(const Copy&)>;

class FocusService {
 public:
  explicit FocusService(Focus initial);
  FocusService(const FocusService&) = delete;
  FocusService& operator=(const FocusService&) = delete;

  // Subscribers are added before the first change; they live as long as the service.
  void subscribe(Subscriber subscriber);

  // Lock, change, copy, unlock; then every subscriber gets the copy, also when the change
  // left the record as it was. Returns the copy.
  Copy change(const Change& change);

  // The record as it stands, and its sequence number.
  Copy snapshot() const;

  // Whether a rotation step would move anything: rotation is on and there are at least
  // two areas.
  bool rotation_due() const;

 private:
  mutable std::mutex mutex_;
  Focus focus_;
  std::uint64_t sequence_ = 0;
  std::vector<Subscriber> subscribers_;
};

}  // namespace quillora::focus
