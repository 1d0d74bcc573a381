#include "app/restart.h"

#include <algorithm>
#include <array>

#include "app/packaged_config.h"
#include "app/window_labels.h"
#include "base/report.h"

namespace quillora {
namespace {

constexpr std::string_view shown_option = "--shown=";
constexpr std::string_view on_top_option = "--overlay-on-top=";
constexpr std::string_view updated_text = "Quillora was updated: restart to continue.";
constexpr std::array<std::string_view, 3> window_labels = {main_label, overlay_label, setup_label};

shell::NoticeButton restart_button() {
  return {.label = "Restart", .action = std::string(restart_action)};
}

}  // namespace

shell::Notification updated_notification(std::string_view reason) {
  return {.id = "updated",
          .title = std::string(updated_text),
          .body = std::string(reason) +
                  ". What is open keeps working; new pages wait until Quillora restarts.",
          .buttons = {restart_button()}};
}

shell::WindowNotice updated_window_notice() {
  return {.text = std::string(updated_text),
          .button = restart_button(),
          .page_text = "This page shows again once Quillora restarts."};
}

std::vector<std::string> restart_arguments(const shell::App& app, const ProgramState& state) {
  std::string shown;
  for (const auto& window : app.windows())
    if (window.is_visible().value_or(false))
      shown += (shown.empty() ? "" : ",") + std::string(window.label());
  return {std::string(shown_option) + shown,
          std::string(on_top_option) + (state.stay_on_top ? "yes" : "no")};
}

std::optional<RestoredWindows> restored_windows_argument(int argc, const char* const* argv) {
  std::optional<RestoredWindows> restored;
  for (int index = 1; index < argc; ++index) {
    const std::string_view argument = argv[index];
    if (argument.starts_with(shown_option)) {
      if (!restored) restored.emplace();
      restored->shown.clear();
      std::string_view rest = argument.substr(shown_option.size());
      while (!rest.empty()) {
        const std::size_t comma = std::min(rest.find(','), rest.size());
        const std::string_view label = rest.substr(0, comma);
        for (const std::string_view known : window_labels)
          if (label == known) restored->shown.emplace_back(label);
        rest.remove_prefix(std::min(comma + 1, rest.size()));
      }
    } else if (argument.starts_with(on_top_option)) {
      if (!restored) restored.emplace();
      restored->overlay_on_top = argument.substr(on_top_option.size()) != "no";
    }
  }
  return restored;
}

void restart_program(const shell::App& app, ProgramState& state) {
  const std::vector<std::string> arguments = restart_arguments(app, state);
  // Every change so far on disk first: the new process starts from the file.
  if (state.writer) state.writer->flush();
  const Status restarted = app.restart(arguments);
  if (restarted) return;  // the process is replaced in a moment
  report(app_identity().package_name, "cannot restart: " + restarted.error().message);
  (void)app.notify({.id = "updated",
                    .title = "Quillora could not restart",
                    .body = restarted.error().message + ". Quit it and start it again.",
                    .buttons = {}});
}

}  // namespace quillora
