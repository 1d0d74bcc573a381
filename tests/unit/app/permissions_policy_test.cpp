// The page permission policy and the decision the shell makes with it.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/permissions_policy.h"
#include "shell/invoke.h"

namespace quillora {
namespace {

using shell::Decision;

TEST(PermissionPolicy, GrantsTheNinetyTwoDefaultOperationsByArea) {
  const auto operations = granted_builtin_operations();
  EXPECT_EQ(operations.size(), 92u);
  std::map<std::string, int> per_area;
  for (const auto& operation : operations) {
    ++per_area[operation.substr(0, operation.find('.'))];
  }
  EXPECT_EQ(per_area, (std::map<std::string, int>{{"app", 8},
                                                  {"event", 4},
                                                  {"image", 5},
                                                  {"menu", 22},
                                                  {"path", 8},
                                                  {"resources", 1},
                                                  {"tray", 12},
                                                  {"webview", 4},
                                                  {"window", 28}}));
  for (const char* granted :
       {"window.title", "window.inner_size", "window.is_visible", "window.is_always_on_top",
        "window.toggle_maximize", "app.name", "app.version", "tray.set_title", "menu.popup"}) {
    EXPECT_TRUE(operations.contains(granted)) << granted;
  }
  for (const char* refused :
       {"window.show", "window.hide", "window.close", "window.set_size", "window.set_position",
        "window.set_always_on_top", "window.start_dragging", "window.set_focus", "window.minimize",
        "window.unminimize", "window.set_title", "app.exit"}) {
    EXPECT_FALSE(operations.contains(refused)) << refused;
  }
}

TEST(PermissionPolicy, CoversLocalPagesOfTheThreeWindowsOnly) {
  const auto policy = permission_policy();
  ASSERT_EQ(policy.sets.size(), 1u);
  const auto& set = policy.sets[0];
  EXPECT_EQ(set.windows, (std::vector<std::string>{"main", "focus", "setup"}));
  EXPECT_TRUE(set.local_pages);
  EXPECT_TRUE(set.remote_origins.empty());
  EXPECT_TRUE(set.commands.empty());
}

TEST(PermissionPolicy, DecidesByPageWindowAndName) {
  const auto policy = permission_policy();
  struct Case {
    const char* window;
    bool local;
    const char* name;
    Decision decision;
  };
  const Case cases[] = {
      {"setup", true, "get_focus", Decision::allow},
      {"setup", true, "set_focus_areas", Decision::allow},
      {"setup", true, "close_setup", Decision::allow},
      {"main", true, "stay_on_top", Decision::allow},
      {"setup", true, "anything_else", Decision::allow},  // then answered "not found"
      {"setup", true, "shell:window.inner_size", Decision::allow},
      {"focus", true, "shell:app.version", Decision::allow},
      {"setup", true, "shell:window.hide", Decision::refuse},
      {"setup", true, "shell:window.close", Decision::refuse},
      {"setup", true, "shell:no.such", Decision::refuse},
      {"setup", true, "window.title", Decision::allow},  // no prefix: a command name
      {"main", false, "get_focus", Decision::refuse},
      {"focus", false, "set_stay_on_top", Decision::refuse},
      {"main", false, "shell:window.title", Decision::refuse},
      {"setup", false, "close_setup", Decision::refuse},
      {"other", true, "get_focus", Decision::refuse},
      {"Setup", true, "shell:window.title", Decision::refuse},
  };
  for (const auto& c : cases) {
    const shell::Caller caller{.window_label = c.window,
                               .local_page = c.local,
                               .origin = c.local ? "" : "https://app.quillora.app"};
    EXPECT_EQ(shell::decide(policy, caller, c.name), c.decision)
        << c.window << (c.local ? " local " : " remote ") << c.name;
  }
}

// Only windows whose pages could be granted a call get the bridge: with the shipped
// policy, the app's own pages; a remote-origin grant would bring it to remote pages.
TEST(PermissionPolicy, OnlyWindowsWithGrantablePagesMayHoldGrants) {
  const auto policy = permission_policy();
  EXPECT_TRUE(shell::may_hold_grants(policy, "setup", true));
  EXPECT_FALSE(shell::may_hold_grants(policy, "main", false));
  EXPECT_FALSE(shell::may_hold_grants(policy, "focus", false));
  EXPECT_FALSE(shell::may_hold_grants(policy, "other", true));

  shell::PermissionSet remote_set;
  remote_set.windows = {"main"};
  remote_set.local_pages = false;
  remote_set.remote_origins = {"https://app.quillora.app"};
  const shell::PermissionPolicy remote{.sets = {remote_set}};
  EXPECT_TRUE(shell::may_hold_grants(remote, "main", false));
  EXPECT_FALSE(shell::may_hold_grants(remote, "main", true));
  EXPECT_FALSE(shell::may_hold_grants(remote, "focus", false));
}

}  // namespace
}  // namespace quillora
