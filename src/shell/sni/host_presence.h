// Whether to tell the user that no tray host shows the tray item. At login the app often
// starts before the panel, and a panel may restart: a host missing for a moment is no
// news. So the notice waits a grace period, from start and from each loss of the host, is
// dropped when a host shows up within it, and is given at most once.
#pragma once

namespace quillora::shell {

enum class HostEvent {
  seen,        // a host shows the item (or the watcher cannot say: the benefit of the doubt)
  lost,        // no watcher, or the watcher has no host
  grace_over,  // the grace timer fired
};

enum class HostAction { none, start_grace, cancel_grace, report };

struct HostPresence {
  // waiting: no host yet, or the last one went away, and a grace runs (from start, the
  // owner starts it with the state). shown: a host shows the item. told: the user knows;
  // nothing happens any more.
  enum class Phase { waiting, shown, told };
  Phase phase = Phase::waiting;
};

// Moves `presence` on by `event` and says what the timer and the notice should do.
HostAction step(HostPresence& presence, HostEvent event);

}  // namespace quillora::shell
