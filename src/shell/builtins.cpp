#include "shell/builtins.h"

#include <algorithm>
#include <vector>

namespace quillora::shell {
namespace {

Result<nlohmann::json> window_title(const BuiltinContext& context) {
  auto title = context.window.title();
  if (!title) return std::unexpected(title.error());
  return *title;
}

Result<nlohmann::json> inner_size(const BuiltinContext& context) {
  auto size = context.window.inner_size();
  if (!size) return std::unexpected(size.error());
  return nlohmann::json{{"width", size->width}, {"height", size->height}};
}

Result<nlohmann::json> is_visible(const BuiltinContext& context) {
  auto visible = context.window.is_visible();
  if (!visible) return std::unexpected(visible.error());
  return *visible;
}

Result<nlohmann::json> hide(const BuiltinContext& context) {
  if (auto hidden = context.window.hide(); !hidden) return std::unexpected(hidden.error());
  return nullptr;
}

Result<nlohmann::json> close(const BuiltinContext& context) {
  if (auto closed = context.window.close(); !closed) return std::unexpected(closed.error());
  return nullptr;
}

std::vector<BuiltinOperation> make_table() {
  const auto reads = [](std::string_view name, BuiltinRun run = {}) {
    return BuiltinOperation{name, false, std::move(run)};
  };
  const auto places = [](std::string_view name, BuiltinRun run = {}) {
    return BuiltinOperation{name, true, std::move(run)};
  };
  return {
      // The application.
      reads("app.name",
            [](const BuiltinContext& c) -> Result<nlohmann::json> {
              return c.identity.product_name;
            }),
      reads("app.version",
            [](const BuiltinContext& c) -> Result<nlohmann::json> { return c.identity.version; }),
      reads("app.identifier"),
      reads("app.shell_version"),
      reads("app.bundle_type"),
      reads("app.register_listener"),
      reads("app.remove_listener"),
      reads("app.supports_multiple_windows"),
      reads("app.exit"),
      // Events.
      reads("event.emit"),
      reads("event.emit_to"),
      reads("event.listen"),
      reads("event.unlisten"),
      // Images.
      reads("image.from_rgba"),
      reads("image.from_bytes"),
      reads("image.from_path"),
      reads("image.rgba"),
      reads("image.size"),
      // Menus.
      reads("menu.new"),
      reads("menu.create_default"),
      reads("menu.append"),
      reads("menu.prepend"),
      reads("menu.insert"),
      reads("menu.remove"),
      reads("menu.remove_at"),
      reads("menu.items"),
      reads("menu.get"),
      reads("menu.text"),
      reads("menu.set_text"),
      reads("menu.is_enabled"),
      reads("menu.set_enabled"),
      reads("menu.is_checked"),
      reads("menu.set_checked"),
      reads("menu.set_accelerator"),
      reads("menu.set_icon"),
      reads("menu.popup"),
      reads("menu.set_as_app_menu"),
      reads("menu.set_as_window_menu"),
      reads("menu.set_as_help_menu"),
      reads("menu.set_as_windows_menu"),
      // Paths.
      reads("path.resolve_directory"),
      reads("path.resolve"),
      reads("path.normalize"),
      reads("path.join"),
      reads("path.dirname"),
      reads("path.extname"),
      reads("path.basename"),
      reads("path.is_absolute"),
      // Resources.
      reads("resources.close"),
      // Menu-bar items.
      reads("tray.new"),
      reads("tray.get_by_id"),
      reads("tray.remove_by_id"),
      reads("tray.set_icon"),
      reads("tray.set_icon_as_template"),
      reads("tray.set_icon_with_template"),
      reads("tray.set_menu"),
      reads("tray.set_show_menu_on_left_click"),
      reads("tray.set_temp_dir_path"),
      reads("tray.set_title"),
      reads("tray.set_tooltip"),
      reads("tray.set_visible"),
      // Web views.
      reads("webview.list"),
      reads("webview.position"),
      reads("webview.size"),
      reads("webview.toggle_devtools"),
      // Windows: what can be read of them...
      reads("window.list"),
      reads("window.inner_position"),
      reads("window.outer_position"),
      reads("window.inner_size", inner_size),
      reads("window.outer_size"),
      reads("window.scale_factor"),
      reads("window.title", window_title),
      reads("window.theme"),
      reads("window.is_fullscreen"),
      reads("window.is_minimized"),
      reads("window.is_maximized"),
      reads("window.is_focused"),
      reads("window.is_decorated"),
      reads("window.is_resizable"),
      reads("window.is_maximizable"),
      reads("window.is_minimizable"),
      reads("window.is_closable"),
      reads("window.is_visible", is_visible),
      reads("window.is_enabled"),
      reads("window.is_always_on_top"),
      reads("window.current_monitor"),
      reads("window.primary_monitor"),
      reads("window.available_monitors"),
      reads("window.monitor_from_point"),
      reads("window.cursor_position"),
      reads("window.activity_name"),
      reads("window.scene_identifier"),
      reads("window.toggle_maximize"),
      reads("window.set_title"),
      // ...and what shows, hides, closes, moves, resizes, reorders, pins or drags one.
      places("window.show"),
      places("window.hide", hide),
      places("window.close", close),
      places("window.minimize"),
      places("window.unminimize"),
      places("window.maximize"),
      places("window.unmaximize"),
      places("window.set_size"),
      places("window.set_position"),
      places("window.set_fullscreen"),
      places("window.set_always_on_top"),
      places("window.set_focus"),
      places("window.start_dragging"),
      places("window.center"),
  };
}

}  // namespace

std::span<const BuiltinOperation> builtin_operations() {
  static const std::vector<BuiltinOperation> table = make_table();
  return table;
}

const BuiltinOperation* find_builtin(std::string_view name) {
  const auto table = builtin_operations();
  const auto found =
      std::ranges::find_if(table, [&](const BuiltinOperation& op) { return op.name == name; });
  return found == table.end() ? nullptr : &*found;
}

}  // namespace quillora::shell
