// The page permission policy and the decision the shell makes before any handler runs.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quillora::shell {

struct PermissionSet {
  std::vector<std::string> windows;               // exact labels
  bool local_pages = true;                        // covers the app's own compiled-in pages
  std::vector<std::string> remote_origins;        // none in our policy
  std::set<std::string, std::less<>> operations;  // granted built-in operations
  std::set<std::string, std::less<>> commands;    // program commands named by a grant
};

struct PermissionPolicy {
  std::vector<PermissionSet> sets;
};

struct Caller {
  std::string window_label;
  bool local_page = false;  // decided from the web view's current address, never from the page
  std::string origin;       // the page's origin, for remote grants
};

enum class Decision { allow, refuse };

// Whether any page the window `window_label` may show could be granted a call: the
// window's pages are the app's own (`local_pages`) or remote. Where none could, the
// window gets no bridge at all, so a page there has nothing to post to.
bool may_hold_grants(const PermissionPolicy& policy, std::string_view window_label,
                     bool local_pages);

// `name` is the page call's name: a built-in operation (with builtin_prefix) or a command.
Decision decide(const PermissionPolicy& policy, const Caller& caller, std::string_view name);

}  // namespace quillora::shell
