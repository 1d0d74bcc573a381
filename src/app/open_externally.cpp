#include "app/open_externally.h"

#include <array>
#include <cstdio>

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

void open_externally(const shell::App& app, const url::Url& target, RefusalReport& report) {
  if (opener_accepts(target)) {
    app.open_with_system(target);
    return;
  }
  // The address itself may be long or private; the scheme says enough.
  if (report.first_refusal(target.scheme)) {
    std::fprintf(stderr,
                 "quillora-desktop: not opening %s: addresses; only http, https, mailto and tel "
                 "addresses go to the system opener\n",
                 target.scheme.c_str());
  }
}

}  // namespace quillora
