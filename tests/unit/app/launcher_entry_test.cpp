// The launcher entry the package installs: its actions are tray menu entries by id, and
// they are the ones the running app answers on the command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/packaged_config.h"
#include "tray/menu.h"
#include "tray/menu_ids.h"

namespace quillora {
namespace {

// Group name to its keys, as far as this test needs: no locales, no escapes.
using Groups = std::map<std::string, std::map<std::string, std::string>>;

Groups read_desktop_entry(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in) << "cannot open " << path;
  Groups groups;
  std::string group;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line.starts_with('#')) continue;
    if (line.starts_with('[') && line.ends_with(']')) {
      group = line.substr(1, line.size() - 2);
      continue;
    }
    const auto equals = line.find('=');
    if (equals != std::string::npos)
      groups[group][line.substr(0, equals)] = line.substr(equals + 1);
  }
  return groups;
}

std::vector<std::string> split_list(const std::string& value) {
  std::vector<std::string> parts;
  std::istringstream in(value);
  for (std::string part; std::getline(in, part, ';');)
    parts.push_back(part);
  return parts;
}

TEST(LauncherEntry, ItsActionsAreTheMenuEntriesTheAppAnswers) {
  const Groups entry = read_desktop_entry(QUILLORA_LAUNCHER_ENTRY);
  ASSERT_TRUE(entry.contains("Desktop Entry"));
  const auto actions = split_list(entry.at("Desktop Entry").at("Actions"));
  namespace id = tray::menu_id;
  // In the order the launcher's menu lists them.
  EXPECT_EQ(actions, (std::vector<std::string>{std::string(id::open), std::string(id::edit),
                                               std::string(id::overlay), std::string(id::quit)}));

  const auto items = tray::menu_items(focus::Focus{});
  for (const auto& action : actions) {
    SCOPED_TRACE(action);
    const auto group = entry.find("Desktop Action " + action);
    ASSERT_NE(group, entry.end());
    EXPECT_EQ(group->second.at("Exec"), "quillora-desktop --action=" + action);
    // Named as the tray entry it stands in for.
    const auto item = std::ranges::find(items, action, &shell::MenuItem::id);
    ASSERT_NE(item, items.end());
    EXPECT_EQ(group->second.at("Name"), item->text);
  }

  const auto config = packaged_config();
  ASSERT_TRUE(config) << config.error().message;
  auto answered = config->launcher_actions;
  auto listed = actions;
  std::ranges::sort(answered);
  std::ranges::sort(listed);
  EXPECT_EQ(answered, listed);
}

}  // namespace
}  // namespace quillora
