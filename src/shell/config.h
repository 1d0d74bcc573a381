// What the program hands the shell at build time: identity, declared windows, local
// pages, icons and the page permission policy.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/permissions.h"
#include "shell/tray.h"
#include "shell/window.h"

namespace quillora::shell {

struct Identity {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::string package_name;
};

struct DeclaredWindow {
  WindowOptions options;
  bool create_at_start = true;
};

// A compiled-in page served on the application's local origin.
struct LocalPage {
  std::string path;  // e.g. "/index.html"
  std::string_view content;
  std::string mime_type;
};

struct Config {
  Identity identity;
  std::vector<DeclaredWindow> windows;
  std::vector<LocalPage> pages;
  std::vector<std::string> icon_files;
  std::optional<Image> default_window_icon;
  // Menu item ids the desktop's launcher may also activate (its desktop actions, for
  // desktops that show no tray); they reach the menu event handler like a click.
  std::vector<std::string> launcher_actions;
  // Actions that notifications' and window notices' buttons hand back, beside the launcher
  // entry's; a second start cannot ask for them.
  std::vector<std::string> notice_actions;
  bool global_script_interface = false;
  PermissionPolicy permissions;
};

}  // namespace quillora::shell
