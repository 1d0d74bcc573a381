#include "app/command_args.h"

#include "shell/invoke.h"

namespace quillora {
namespace {

using nlohmann::json;

Result<const json*> present(const json& args, std::string_view command, std::string_view key) {
  if (!args.is_object()) {
    return std::unexpected(shell::argument_error(command, key, "arguments are not an object"));
  }
  const auto found = args.find(key);
  if (found == args.end()) {
    return std::unexpected(shell::argument_error(command, key, "missing required key"));
  }
  if (found->is_null()) {
    return std::unexpected(shell::argument_error(command, key, "null is not allowed"));
  }
  return &*found;
}

}  // namespace

Result<std::uint64_t> index_argument(const json& args, std::string_view command,
                                     std::string_view key) {
  const auto value = present(args, command, key);
  if (!value) return std::unexpected(value.error());
  // Text with a fraction, an exponent or past 64 bits arrives as a float, one with a minus
  // sign as a signed integer: "-0" is refused, as the focus file refuses it for "current".
  if ((*value)->is_number_unsigned()) return (*value)->get<std::uint64_t>();
  return std::unexpected(
      shell::argument_error(command, key, "expected a non-negative integer within 64 bits"));
}

Result<bool> flag_argument(const json& args, std::string_view command, std::string_view key) {
  const auto value = present(args, command, key);
  if (!value) return std::unexpected(value.error());
  if ((*value)->is_boolean()) return (*value)->get<bool>();
  return std::unexpected(shell::argument_error(command, key, "expected a boolean"));
}

Result<std::vector<std::string>> names_argument(const json& args, std::string_view command,
                                                std::string_view key) {
  const auto value = present(args, command, key);
  if (!value) return std::unexpected(value.error());
  const auto refuse = [&] {
    return std::unexpected(shell::argument_error(command, key, "expected an array of strings"));
  };
  if (!(*value)->is_array()) return refuse();
  std::vector<std::string> names;
  names.reserve((*value)->size());
  for (const auto& element : **value) {
    if (!element.is_string()) return refuse();
    names.push_back(element.get<std::string>());
  }
  return names;
}

}  // namespace quillora
