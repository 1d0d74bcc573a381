// The shell's own operations that pages may call by name ("shell:window.title"): the one
// table of their names. The permission policy grants from it and the dispatcher runs from
// it, so no name can be granted under one spelling and carried out under another.
#pragma once

#include <functional>
#include <span>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/error.h"
#include "shell/config.h"
#include "shell/window.h"

namespace quillora::shell {

// What a built-in operation works on: the application's identity and the calling window.
struct BuiltinContext {
  const Identity& identity;
  const Window& window;
};
using BuiltinRun = std::function<Result<nlohmann::json>(const BuiltinContext&)>;

struct BuiltinOperation {
  std::string_view name;  // "area.operation", without the page-call prefix
  // It shows, hides, closes, moves, resizes, reorders, pins or drags a window.
  bool changes_window_placement = false;
  BuiltinRun run;  // empty: this shell does not carry it out
};

std::span<const BuiltinOperation> builtin_operations();

// The operation of that name, or null.
const BuiltinOperation* find_builtin(std::string_view name);

}  // namespace quillora::shell
