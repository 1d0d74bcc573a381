#include "app/menu_actions.h"

#include "app/restart.h"
#include "app/window_labels.h"
#include "app/windows.h"
#include "focus/changes.h"
#include "tray/menu_ids.h"

namespace quillora {

void on_menu_event(ProgramState& state, const shell::App& app, const shell::MenuEvent& event) {
  const std::string_view id = event.id;
  if (id.starts_with(tray::menu_id::area_prefix)) {
    const auto index = tray::parse_area_index(id.substr(tray::menu_id::area_prefix.size()));
    if (!index) return;
    state.focus->change(
        [index = *index](focus::Focus& focus) { focus::select_index(focus, index); });
  } else if (id == tray::menu_id::rotate) {
    state.focus->change(focus::toggle_rotation);
  } else if (id == tray::menu_id::edit) {
    show_window(app, setup_label);
  } else if (id == tray::menu_id::open) {
    show_window(app, main_label);
  } else if (id == tray::menu_id::overlay) {
    show_window(app, overlay_label);
  } else if (id == tray::menu_id::quit) {
    app.exit(0);
  } else if (id == restart_action) {
    restart_program(app, state);
  }
}

}  // namespace quillora
