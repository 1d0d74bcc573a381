// Calls from pages to native code: what a call carries and how it is answered.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/error.h"
#include "shell/window.h"

namespace quillora::shell {

// Answers one page call exactly once; later answers are dropped.
class Responder {
 public:
  using Sink = std::function<void(Result<nlohmann::json>)>;
  explicit Responder(Sink sink);

  void resolve(nlohmann::json value);
  void reject(Error error);
  bool answered() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// A page call of a program command that the permission check has let through.
struct Invoke {
  std::string command;
  nlohmann::json args;  // always an object
  Window window;        // the window whose page made the call
  Responder responder;
};

class App;
// Returns false when the command name is not recognised; the shell then answers
// "not found". When it returns true the handler has answered the call.
using CommandHandler = std::function<bool(const App&, Invoke&)>;

// Page calls whose name starts with this prefix are the shell's built-in operations
// (e.g. "shell:window.title"); every other name is a program command.
inline constexpr std::string_view builtin_prefix = "shell:";

// The shell's own error wording, one place for all of it.
Error refused_error(std::string_view command);
Error not_found_error(std::string_view command);
Error argument_error(std::string_view command, std::string_view key, std::string_view problem);
Error unsupported_error(std::string_view command);

}  // namespace quillora::shell
