// Who is calling through the page bridge: the document that sent the call, as the
// bridge's script world saw it, and only while it is the document its window shows.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"
#include "shell/permissions.h"

namespace quillora::shell::gtk {

struct CallerCall {
  Caller caller;
  std::string call;  // the page's call, as JSON text (see shell::parse_page_call)
};

// Reads what the bridge posted (see parse_bridge_message) for the window `label`, whose
// main frame shows `committed_uri`. A call from any other document, such as one still
// running while its window loads another page, is refused.
Result<CallerCall> read_page_call(std::string_view label, std::string_view posted,
                                  std::string_view committed_uri);

}  // namespace quillora::shell::gtk
