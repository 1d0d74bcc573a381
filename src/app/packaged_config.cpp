#include "app/packaged_config.h"

#include <string>

#include "app/navigation.h"
#include "app/open_externally.h"
#include "app/permissions_policy.h"
#include "app/restart.h"
#include "app/window_labels.h"
#include "assets/assets.h"
#include "tray/menu_ids.h"

namespace quillora {

shell::Identity app_identity() {
  return shell::Identity{
      .product_name = "Quillora",
      .version = std::to_string(QUILLORA_VERSION_MAJOR) + "." +
                 std::to_string(QUILLORA_VERSION_MINOR) + "." +
                 std::to_string(QUILLORA_VERSION_PATCH),
      .identifier = "app.quillora.desktop",
      .package_name = "quillora-desktop",
  };
}

shell::DeclaredWindow setup_window() {
  shell::WindowOptions options;
  options.label = std::string(setup_label);
  options.address = {.kind = shell::PageAddress::Kind::local, .value = "index.html"};
  options.title = "My focus right now";
  options.inner_size = shell::Size{.width = 420, .height = 560};
  options.resizable = false;
  options.visible = false;
  options.placement = shell::Placement::ordinary;
  options.hidden_title = true;
  options.title_bar_style = shell::TitleBarStyle::transparent;
  // The setup page has no links of its own; anything that would take the window away from
  // it goes to the system's opener instead, under the opener's rules.
  options.navigation_rule = local_pages_only_rule();
  options.open_request_handler = [report =
                                      std::make_shared<ReportOnce>(app_identity().package_name),
                                  gate = std::make_shared<OpenerGate>(options.label)](
                                     const shell::App& app, const shell::OpenRequest& request) {
    open_externally(app, request, *report, *gate);
  };
  return shell::DeclaredWindow{.options = std::move(options), .create_at_start = true};
}

Result<shell::Config> packaged_config() {
  const std::string_view page = assets::setup_page();
  if (page.empty()) return fail("the setup page is empty");
  const auto rgba = assets::window_icon_rgba();

  shell::Config config;
  config.identity = app_identity();
  config.windows.push_back(setup_window());
  config.pages.push_back(
      shell::LocalPage{.path = "/index.html", .content = page, .mime_type = "text/html"});
  config.icon_files = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                       "icons/icon.icns", "icons/icon.ico"};
  config.default_window_icon = shell::Image{
      .width = static_cast<std::uint32_t>(assets::window_icon_side),
      .height = static_cast<std::uint32_t>(assets::window_icon_side),
      .rgba = {rgba.begin(), rgba.end()},
  };
  // Desktops without a tray (stock GNOME) still reach these through the launcher entry.
  config.launcher_actions = {std::string(tray::menu_id::open), std::string(tray::menu_id::edit),
                             std::string(tray::menu_id::overlay), std::string(tray::menu_id::quit)};
  config.notice_actions = {std::string(restart_action)};
  config.global_script_interface = true;
  config.permissions = permission_policy();
  return config;
}

}  // namespace quillora
