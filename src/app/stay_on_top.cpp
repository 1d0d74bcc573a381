#include "app/stay_on_top.h"

namespace quillora {

void apply_stay_on_top(const shell::Window& window, const ProgramState& state) {
  const bool on_top = state.stay_on_top.load(std::memory_order_relaxed);
  (void)window.set_placement(on_top ? shell::Placement::overlay : shell::Placement::ordinary);
}

void set_stay_on_top(const shell::Window& calling_window, ProgramState& state, bool enabled) {
  state.stay_on_top.store(enabled, std::memory_order_relaxed);
  state.stay_on_top_changes.fetch_add(1, std::memory_order_relaxed);
  apply_stay_on_top(calling_window, state);
}

bool stay_on_top(const ProgramState& state) {
  return state.stay_on_top.load(std::memory_order_relaxed);
}

}  // namespace quillora
