#include "shell/dispatch.h"

#include "shell/builtins.h"

namespace quillora::shell {

Result<PageCall> parse_page_call(std::string_view text) {
  auto parsed = nlohmann::json::parse(text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return fail("malformed page call");
  auto command = parsed.find("command");
  if (command == parsed.end() || !command->is_string())
    return fail("malformed page call: no command name");
  PageCall call{command->get<std::string>(), nullptr};
  if (auto args = parsed.find("args"); args != parsed.end()) call.args = std::move(*args);
  return call;
}

void dispatch_page_call(const CallSite& site, std::string_view text, Responder responder) {
  auto call = parse_page_call(text);
  if (!call) return responder.reject(call.error());
  const std::string& command = call->command;

  if (decide(site.config.permissions, site.caller, command) == Decision::refuse)
    return responder.reject(refused_error(command));

  if (call->args.is_null()) call->args = nlohmann::json::object();
  if (!call->args.is_object())
    return responder.reject(argument_error(command, "args", "expected an object"));

  if (command.starts_with(builtin_prefix)) {
    const BuiltinOperation* operation =
        find_builtin(std::string_view(command).substr(builtin_prefix.size()));
    if (operation == nullptr) return responder.reject(not_found_error(command));
    if (!operation->run) return responder.reject(unsupported_error(command));
    auto result = operation->run(BuiltinContext{site.config.identity, site.window});
    if (!result) return responder.reject(result.error());
    return responder.resolve(*std::move(result));
  }

  Invoke invoke{command, std::move(call->args), site.window, responder};
  if (!site.handler || !site.handler(site.app, invoke)) responder.reject(not_found_error(command));
}

}  // namespace quillora::shell
