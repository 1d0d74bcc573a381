#include "app/open_externally.h"

#include <array>

#include "app/opener_address.h"

namespace quillora {

bool opener_accepts(const url::Url& target) {
  static constexpr std::array<std::string_view, 4> accepted = {"http", "https", "mailto", "tel"};
  for (const auto scheme : accepted)
    if (target.scheme == scheme) return true;
  return false;
}

void open_externally(const shell::App& app, const shell::OpenRequest& request, ReportOnce& report,
                     OpenerGate& gate) {
  const url::Url& target = request.target;
  if (!opener_accepts(target)) {
    // The address itself may be long or private; the scheme says enough.
    report("scheme " + target.scheme,
           "not opening " + target.scheme +
               ": addresses; only http, https, mailto and tel addresses go to the system opener");
    return;
  }
  const auto address = opener_address(target);
  if (!address) return;
  switch (gate.admit(address->href, request.user_gesture)) {
    case OpenerGate::Verdict::open:
      app.open_with_system(*address);
      return;
    case OpenerGate::Verdict::no_gesture:
      report("no gesture in " + gate.window(),
             "window " + gate.window() +
                 ": not opening an address a page asked for without a click, key press or "
                 "form of the user's");
      return;
    case OpenerGate::Verdict::too_soon:
    case OpenerGate::Verdict::repeated:
      return;  // a burst or a repeat: its first address already went out
  }
}

}  // namespace quillora
