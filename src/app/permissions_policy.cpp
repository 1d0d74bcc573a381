#include "app/permissions_policy.h"

#include <span>
#include <string_view>

#include "app/window_labels.h"

namespace quillora {
namespace {

constexpr std::string_view application[] = {
    "app.name",
    "app.version",
    "app.identifier",
    "app.shell_version",
    "app.bundle_type",
    "app.register_listener",
    "app.remove_listener",
    "app.supports_multiple_windows",
};
constexpr std::string_view events[] = {"event.emit", "event.emit_to", "event.listen",
                                       "event.unlisten"};
constexpr std::string_view images[] = {"image.from_rgba", "image.from_bytes", "image.from_path",
                                       "image.rgba", "image.size"};
constexpr std::string_view menus[] = {
    "menu.new",
    "menu.create_default",
    "menu.append",
    "menu.prepend",
    "menu.insert",
    "menu.remove",
    "menu.remove_at",
    "menu.items",
    "menu.get",
    "menu.text",
    "menu.set_text",
    "menu.is_enabled",
    "menu.set_enabled",
    "menu.is_checked",
    "menu.set_checked",
    "menu.set_accelerator",
    "menu.set_icon",
    "menu.popup",
    "menu.set_as_app_menu",
    "menu.set_as_window_menu",
    "menu.set_as_help_menu",
    "menu.set_as_windows_menu",
};
constexpr std::string_view paths[] = {
    "path.resolve_directory", "path.resolve", "path.normalize", "path.join",
    "path.dirname",           "path.extname", "path.basename",  "path.is_absolute"};
constexpr std::string_view resources[] = {"resources.close"};
constexpr std::string_view tray_items[] = {
    "tray.new",
    "tray.get_by_id",
    "tray.remove_by_id",
    "tray.set_icon",
    "tray.set_icon_as_template",
    "tray.set_icon_with_template",
    "tray.set_menu",
    "tray.set_show_menu_on_left_click",
    "tray.set_temp_dir_path",
    "tray.set_title",
    "tray.set_tooltip",
    "tray.set_visible",
};
constexpr std::string_view web_views[] = {"webview.list", "webview.position", "webview.size",
                                          "webview.toggle_devtools"};
constexpr std::string_view windows[] = {
    "window.list",
    "window.inner_position",
    "window.outer_position",
    "window.inner_size",
    "window.outer_size",
    "window.scale_factor",
    "window.title",
    "window.theme",
    "window.is_fullscreen",
    "window.is_minimized",
    "window.is_maximized",
    "window.is_focused",
    "window.is_decorated",
    "window.is_resizable",
    "window.is_maximizable",
    "window.is_minimizable",
    "window.is_closable",
    "window.is_visible",
    "window.is_enabled",
    "window.is_always_on_top",
    "window.current_monitor",
    "window.primary_monitor",
    "window.available_monitors",
    "window.monitor_from_point",
    "window.cursor_position",
    "window.activity_name",
    "window.scene_identifier",
    "window.toggle_maximize",
};

}  // namespace

std::set<std::string, std::less<>> granted_builtin_operations() {
  std::set<std::string, std::less<>> operations;
  for (const auto& area :
       {std::span<const std::string_view>(application), std::span<const std::string_view>(events),
        std::span<const std::string_view>(images), std::span<const std::string_view>(menus),
        std::span<const std::string_view>(paths), std::span<const std::string_view>(resources),
        std::span<const std::string_view>(tray_items), std::span<const std::string_view>(web_views),
        std::span<const std::string_view>(windows)}) {
    for (const auto operation : area)
      operations.emplace(operation);
  }
  return operations;
}

shell::PermissionPolicy permission_policy() {
  shell::PermissionSet set;
  set.windows = {std::string(main_label), std::string(overlay_label), std::string(setup_label)};
  set.local_pages = true;
  set.operations = granted_builtin_operations();
  return shell::PermissionPolicy{.sets = {std::move(set)}};
}

}  // namespace quillora
