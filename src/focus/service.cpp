#include "focus/service.h"

namespace quillora::focus {

FocusService::FocusService(Focus initial) : focus_(std::move(initial)) {}

void FocusService::subscribe(Subscriber subscriber) {
  const std::lock_guard lock(mutex_);
  subscribers_.push_back(std::move(subscriber));
}

Copy FocusService::change(const Change& change) {
  Copy copy;
  std::vector<Subscriber> subscribers;
  {
    const std::lock_guard lock(mutex_);
    change(focus_);
    copy = Copy{focus_, ++sequence_};
    subscribers = subscribers_;
  }
  // Never under the lock: subscribers write files and talk to the shell.
  for (const auto& subscriber : subscribers)
    subscriber(copy);
  return copy;
}

Copy FocusService::snapshot() const {
  const std::lock_guard lock(mutex_);
  return Copy{focus_, sequence_};
}

bool FocusService::rotation_due() const {
  const std::lock_guard lock(mutex_);
  return focus_.rotate && focus_.areas.size() >= 2;
}

}  // namespace quillora::focus
