#include "app/commands.h"

#include <string>

#include "app/command_args.h"
#include "app/stay_on_top.h"
#include "app/windows.h"
#include "focus/changes.h"
#include "focus/json.h"

namespace quillora {
namespace {

using nlohmann::json;

// The page gets the record in its compact form. nlohmann keeps object keys sorted,
// and "areas" < "current" < "rotate", so the parsed value serialises back to exactly
// the same text.
void answer_with_record(shell::Responder& responder, const focus::Focus& focus) {
  json value = json::parse(focus::to_compact_json(focus), nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) {
    responder.reject(Error{"the focus record could not be encoded"});
    return;
  }
  responder.resolve(std::move(value));
}

template <class T>
bool reject_unless(shell::Responder& responder, const Result<T>& argument) {
  if (argument) return false;
  responder.reject(argument.error());
  return true;
}

}  // namespace

bool handle_command(ProgramState& state, const shell::App& app, shell::Invoke& call) {
  const std::string& name = call.command;
  auto& responder = call.responder;

  if (name == "get_focus") {
    answer_with_record(responder, state.focus->snapshot().focus);
    return true;
  }
  if (name == "select_area") {
    const auto index = index_argument(call.args, name, "index");
    if (reject_unless(responder, index)) return true;
    state.focus->change(
        [index = *index](focus::Focus& focus) { focus::select_index(focus, index); });
    responder.resolve(nullptr);
    return true;
  }
  if (name == "set_rotate") {
    const auto rotate = flag_argument(call.args, name, "rotate");
    if (reject_unless(responder, rotate)) return true;
    state.focus->change(
        [rotate = *rotate](focus::Focus& focus) { focus::set_rotation(focus, rotate); });
    responder.resolve(nullptr);
    return true;
  }
  if (name == "set_focus_areas") {
    auto names = names_argument(call.args, name, "names");
    if (reject_unless(responder, names)) return true;
    state.focus->change(
        [&names](focus::Focus& focus) { focus::replace_areas(focus, *std::move(names)); });
    // Read afresh, as the record stands now.
    answer_with_record(responder, state.focus->snapshot().focus);
    return true;
  }
  if (name == "close_setup") {
    close_setup(app);
    responder.resolve(nullptr);
    return true;
  }
  if (name == "set_stay_on_top") {
    const auto enabled = flag_argument(call.args, name, "enabled");
    if (reject_unless(responder, enabled)) return true;
    set_stay_on_top(call.window, state, *enabled);
    responder.resolve(nullptr);
    return true;
  }
  if (name == "stay_on_top") {
    responder.resolve(stay_on_top(state));
    return true;
  }
  return false;
}

}  // namespace quillora
