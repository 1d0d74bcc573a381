// Page calls, once for every backend: a backend hands over the call's text, who made it
// and a way to answer; this decodes the call, decides whether the caller may make it,
// checks its arguments, runs the built-in operation or the program's command, and answers
// exactly once.
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "base/error.h"
#include "shell/app.h"
#include "shell/config.h"
#include "shell/invoke.h"
#include "shell/permissions.h"

namespace quillora::shell {

// What a page sends: {"command": string, "args": any}; the arguments are checked later,
// after the permission decision.
struct PageCall {
  std::string command;
  nlohmann::json args;  // as the page sent it; null when absent
};
Result<PageCall> parse_page_call(std::string_view text);

struct CallSite {
  const App& app;
  const Config& config;
  const CommandHandler& handler;  // may be empty: every command is then not found
  Caller caller;
  Window window;  // the calling window
};

// Answers the call in `text` through `responder`, on the calling thread (the main thread:
// page calls arrive there).
void dispatch_page_call(const CallSite& site, std::string_view text, Responder responder);

}  // namespace quillora::shell
