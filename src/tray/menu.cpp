#include "tray/menu.h"

#include "tray/menu_ids.h"
#include "tray/texts.h"

#include <string>

namespace quillora::tray {
namespace {

shell::MenuItem plain(std::string_view id, std::string text, bool enabled = true,
                      std::optional<std::string> accelerator = std::nullopt) {
  return shell::MenuItem{.kind = shell::MenuItem::Kind::plain,
                         .id = std::string(id),
                         .text = std::move(text),
                         .enabled = enabled,
                         .checked = false,
                         .accelerator = std::move(accelerator)};
}

shell::MenuItem check(std::string_view id, std::string text, bool enabled, bool checked) {
  return shell::MenuItem{.kind = shell::MenuItem::Kind::check,
                         .id = std::string(id),
                         .text = std::move(text),
                         .enabled = enabled,
                         .checked = checked,
                         .accelerator = std::nullopt};
}

shell::MenuItem separator() {
  shell::MenuItem item;
  item.kind = shell::MenuItem::Kind::separator;
  return item;
}

}  // namespace

std::vector<shell::MenuItem> menu_items(const focus::Focus& focus) {
  std::vector<shell::MenuItem> items;
  if (focus.areas.empty()) {
    items.push_back(plain(menu_id::no_areas, "No focus areas yet", false));
  } else {
    items.push_back(plain(menu_id::heading, "My focus right now", false));
    for (std::size_t index = 0; index < focus.areas.size(); ++index) {
      items.push_back(
          check(area_id(index), shown_name(focus.areas[index].name), true, index == focus.current));
    }
  }
  items.push_back(separator());
  items.push_back(check(menu_id::rotate, "Move through them automatically", focus.areas.size() >= 2,
                        focus.rotate));
  items.push_back(plain(menu_id::edit, "Edit focus areas\u2026", true, "CmdOrCtrl+E"));
  items.push_back(separator());
  items.push_back(plain(menu_id::open, "Open Quillora"));
  items.push_back(plain(menu_id::overlay, "Focus timer overlay"));
  items.push_back(separator());
  items.push_back(plain(menu_id::quit, "Quit Quillora", true, "CmdOrCtrl+Q"));
  return items;
}

Result<shell::Menu> build_menu(const shell::App& app, const focus::Focus& focus) {
  return app.create_menu(menu_items(focus));
}

}  // namespace quillora::tray
