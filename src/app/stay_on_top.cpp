#include "app/stay_on_top.h"

namespace quillora {

void apply_stay_on_top(const shell::Window& window, const ProgramState& state) {
  const bool on_top = state.stay_on_top.load(std::memory_order_relaxed);
  (void)window.set_always_on_top(on_top);
  const auto native = window.native_window();
  if (!native) return;
  native->set_collection_behavior(on_top ? on_top_collection_behavior
                                         : ordinary_collection_behavior);
  native->set_level(on_top ? on_top_level : ordinary_level);
}

void set_stay_on_top(const shell::Window& calling_window, ProgramState& state, bool enabled) {
  state.stay_on_top.store(enabled, std::memory_order_relaxed);
  apply_stay_on_top(calling_window, state);
}

bool stay_on_top(const ProgramState& state) {
  return state.stay_on_top.load(std::memory_order_relaxed);
}

}  // namespace quillora
