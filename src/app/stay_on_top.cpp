#include "app/stay_on_top.h"

#include <utility>

#include "app/window_labels.h"

namespace quillora {

void apply_stay_on_top(const shell::Window& window, const ProgramState& state) {
  const bool on_top = state.stay_on_top.load(std::memory_order_relaxed);
  (void)window.set_placement(on_top ? shell::Placement::overlay : shell::Placement::ordinary);
}

void set_stay_on_top(const shell::Window& calling_window, ProgramState& state, bool enabled) {
  state.stay_on_top.store(enabled, std::memory_order_relaxed);
  apply_stay_on_top(calling_window, state);
}

void start_overlay_timer(const shell::App& app, ProgramState& state) {
  if (state.overlay_timer) return;
  state.overlay_timer =
      app.add_timer(state.options.stay_on_top_period, [&state](const shell::App& app) {
        // Off: the overlay keeps what it has until its next move, focus or scale event.
        if (!state.stay_on_top.load(std::memory_order_relaxed)) return;
        if (const auto overlay = app.get_window(overlay_label)) apply_stay_on_top(*overlay, state);
      });
}

void stop_overlay_timer(const shell::App& app, ProgramState& state) {
  if (const auto timer = std::exchange(state.overlay_timer, std::nullopt)) app.remove_timer(*timer);
}

bool stay_on_top(const ProgramState& state) {
  return state.stay_on_top.load(std::memory_order_relaxed);
}

}  // namespace quillora
