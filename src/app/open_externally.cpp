#include "app/open_externally.h"

#include <array>
#include <cstdio>

#include "app/opener_address.h"

namespace quillora {

bool opener_accepts(const url::Url& target) {
  static constexpr std::array<std::string_view, 4> accepted = {"http", "https", "mailto", "tel"};
  for (const auto scheme : accepted)
    if (target.scheme == scheme) return true;
  return false;
}

bool RefusalReport::first_refusal(std::string_view scheme) {
  const std::lock_guard lock(mutex_);
  return schemes_.emplace(scheme).second;
}

void open_externally(const shell::App& app, const shell::OpenRequest& request,
                     RefusalReport& report, OpenerGate& gate) {
  const url::Url& target = request.target;
  if (!opener_accepts(target)) {
    // The address itself may be long or private; the scheme says enough.
    if (report.first_refusal(target.scheme)) {
      std::fprintf(stderr,
                   "quillora-desktop: not opening %s: addresses; only http, https, mailto and "
                   "tel addresses go to the system opener\n",
                   target.scheme.c_str());
    }
    return;
  }
  const auto address = opener_address(target);
  if (!address) return;
  switch (gate.admit(address->href, request.user_gesture)) {
    case OpenerGate::Verdict::open:
      app.open_with_system(*address);
      return;
    case OpenerGate::Verdict::no_gesture:
      if (gate.first_refusal_without_gesture()) {
        std::fprintf(stderr,
                     "quillora-desktop: window %s: not opening an address a page asked for "
                     "without a click, key press or form of the user's\n",
                     gate.window().c_str());
      }
      return;
    case OpenerGate::Verdict::too_soon:
    case OpenerGate::Verdict::repeated:
      return;  // a burst or a repeat: its first address already went out
  }
}

}  // namespace quillora
