#include "shell/sni/host_presence.h"

namespace quillora::shell {

HostAction step(HostPresence& presence, HostEvent event) {
  using enum HostPresence::Phase;
  switch (presence.phase) {
    case waiting:
      if (event == HostEvent::seen) {
        presence.phase = shown;
        return HostAction::cancel_grace;
      }
      if (event == HostEvent::grace_over) {
        presence.phase = told;
        return HostAction::report;
      }
      // Lost again while waiting: the grace keeps counting from the first loss.
      return HostAction::none;
    case shown:
      if (event == HostEvent::lost) {
        presence.phase = waiting;
        return HostAction::start_grace;
      }
      // Seen again, or the end of a grace that was cancelled: nothing changes.
      return HostAction::none;
    case told:
      return HostAction::none;
  }
  return HostAction::none;
}

}  // namespace quillora::shell
