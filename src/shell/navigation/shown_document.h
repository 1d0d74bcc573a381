// The document a window's main frame shows, as the window presents it: where it is, whose
// it is, and whether it is the window's own.
#pragma once

#include <string>

#include "shell/window.h"

namespace quillora::shell {

struct ShownDocument {
  std::string uri;
  // Whose document it is, "scheme://host[:port]": its address's origin, or for an about:
  // document the origin it took from the document that made it. Empty while that is not
  // known, or when it has none (an opaque origin).
  std::string origin;
  NavigationVerdict where = NavigationVerdict::home;
};

// How the window names whose document it is: the host of its origin, or its address when
// it has none ("about:blank").
std::string site_name(const ShownDocument& document);

}  // namespace quillora::shell
