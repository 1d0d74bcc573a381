#include "tray/tray_item.h"

#include "tray/menu.h"
#include "tray/texts.h"

namespace quillora::tray {
namespace {

std::string title_or_fallback(const focus::Focus& focus) {
  return title_for(focus).value_or(std::string(fallback_title));
}

}  // namespace

Result<shell::Tray> build(const shell::App& app, const focus::Focus& focus) {
  shell::TrayOptions options;
  options.id = std::string(tray_id);
  options.title = title_or_fallback(focus);
  options.tooltip = tooltip_for(focus);
  options.badge = badge_for(focus);
  auto menu = build_menu(app, focus);
  if (!menu) return std::unexpected(menu.error());
  options.menu = *std::move(menu);
  options.menu_on_left_click = true;
  if (auto icon = app.default_window_icon()) options.icon = *std::move(icon);
  return app.create_tray(std::move(options));
}

void present(const shell::App& app, const focus::Focus& focus) {
  const auto item = app.tray_by_id(tray_id);
  if (!item) return;
  shell::TrayContent content;
  content.title = title_or_fallback(focus);
  content.tooltip = tooltip_for(focus);
  content.badge = badge_for(focus);
  if (auto menu = build_menu(app, focus)) content.menu = *std::move(menu);
  (void)item->present(std::move(content));
}

}  // namespace quillora::tray
