#include "shell/permissions.h"

#include <algorithm>

#include "shell/invoke.h"

namespace quillora::shell {
namespace {

bool covers_page(const PermissionSet& set, const Caller& caller) {
  const bool window_listed =
      std::ranges::find(set.windows, caller.window_label) != set.windows.end();
  if (!window_listed) return false;
  if (caller.local_page) return set.local_pages;
  return std::ranges::find(set.remote_origins, caller.origin) != set.remote_origins.end();
}

}  // namespace

bool may_hold_grants(const PermissionPolicy& policy, std::string_view window_label,
                     bool local_pages) {
  return std::ranges::any_of(policy.sets, [&](const PermissionSet& set) {
    if (std::ranges::find(set.windows, window_label) == set.windows.end()) return false;
    return local_pages ? set.local_pages : !set.remote_origins.empty();
  });
}

Decision decide(const PermissionPolicy& policy, const Caller& caller, std::string_view name) {
  const bool builtin = name.starts_with(builtin_prefix);
  for (const auto& set : policy.sets) {
    if (!covers_page(set, caller)) continue;
    if (builtin) {
      if (set.operations.contains(name.substr(builtin_prefix.size()))) return Decision::allow;
      continue;
    }
    // Local pages of a covered window may call every program command (a grant's command
    // names do not narrow them); remote pages need a grant that names the command.
    if (caller.local_page || set.commands.contains(name)) return Decision::allow;
  }
  return Decision::refuse;
}

}  // namespace quillora::shell
