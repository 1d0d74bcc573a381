#include "app/windows.h"

#include <utility>

#include "app/stay_on_top.h"
#include "app/window_labels.h"
#include "app/window_memory.h"

namespace quillora {

void show_window(const shell::App& app, std::string_view label) {
  if (const auto window = app.get_window(label)) (void)window->bring_forward();
  sync_dock_presence_generic(app);
}

void sync_dock_presence_generic(const shell::App& app) {
  bool any_visible = false;
  for (const auto& window : app.windows()) {
    // The overlay floats beside other apps and never earns a Dock icon.
    if (window.label() == overlay_label) continue;
    if (window.is_visible().value_or(false)) {
      any_visible = true;
      break;
    }
  }
  (void)app.set_dock_presence(any_visible ? shell::DockPresence::shown
                                          : shell::DockPresence::hidden);
}

void close_setup(const shell::App& app) {
  if (const auto setup = app.get_window(setup_label)) (void)setup->hide();
  sync_dock_presence_generic(app);
}

namespace {

// Off the main thread, a burst as one write.
void save_windows(ProgramState& state) {
  state.writer->write(window_memory_content(state.windows, ++state.windows_version));
}

// A drag or a resize is a stream of events: the geometry is saved once it has been
// still for half a second.
void remember_geometry_soon(const shell::App& app, ProgramState& state) {
  if (state.geometry_save) return;
  state.geometry_save = app.add_timer(geometry_save_delay, [&state](const shell::App& app) {
    if (const auto timer = std::exchange(state.geometry_save, std::nullopt))
      app.remove_timer(*timer);
    const auto main = app.get_window(main_label);
    if (!main) return;
    const auto geometry = main->geometry();
    if (!geometry) return;
    shell::Geometry next = *geometry;
    if (geometry->maximized) {
      // The size to come back to when it is unmaximised stays the one before.
      next = state.windows.main.value_or(*geometry);
      next.maximized = true;
    }
    // Every start maps main where it was left: no need to write that down again.
    if (state.windows.main == next) return;
    state.windows.main = next;
    save_windows(state);
  });
}

void remember_zoom(ProgramState& state, const std::string& label, double zoom) {
  state.windows.zoom[label] = zoom;
  save_windows(state);
}

}  // namespace

shell::WindowEventHandler window_event_handler(ProgramState& state, bool overlay) {
  return [&state, overlay](const shell::App& app, const shell::Window& window,
                           shell::WindowEvent& event) {
    switch (event.kind) {
      case shell::WindowEventKind::close_requested:
        // Windows live as long as the process; closing one only hides it.
        event.prevent_close();
        (void)window.hide();
        sync_dock_presence_generic(app);
        break;
      case shell::WindowEventKind::shown:
        if (overlay) {
          apply_stay_on_top(window, state);
          start_overlay_timer(app, state);
        }
        break;
      case shell::WindowEventKind::hidden:
        if (overlay) stop_overlay_timer(app, state);
        break;
      case shell::WindowEventKind::zoom_changed:
        remember_zoom(state, window.label(), event.zoom);
        break;
      case shell::WindowEventKind::resized:
        if (window.label() == main_label) remember_geometry_soon(app, state);
        break;
      case shell::WindowEventKind::moved:
        if (window.label() == main_label) remember_geometry_soon(app, state);
        [[fallthrough]];
      case shell::WindowEventKind::keyboard_focus_changed:
      case shell::WindowEventKind::scale_factor_changed:
        if (overlay) apply_stay_on_top(window, state);
        break;
      default:
        break;
    }
  };
}

}  // namespace quillora
