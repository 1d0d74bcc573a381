#include "app/startup.h"

#include <algorithm>
#include <memory>
#include <string>

#include "app/config_dir.h"
#include "app/restart.h"
#include "app/saving.h"
#include "app/stay_on_top.h"
#include "app/window_labels.h"
#include "app/windows.h"
#include "focus/changes.h"
#include "focus/file.h"
#include "tray/tray_item.h"

namespace quillora {
namespace {

void attach_window_event_handler(const shell::App& app, ProgramState& state, std::string_view label,
                                 bool overlay) {
  if (const auto window = app.get_window(label))
    window->on_window_event(window_event_handler(state, overlay));
}

// The service and the tray's presenter, subscribed with the writer before anything can
// change the record.
void make_focus_service(const shell::App& app, ProgramState& state, const focus::Focus& loaded) {
  state.focus = std::make_unique<focus::FocusService>(loaded);
  state.tray = std::make_unique<tray::TrayPresenter>(state.focus->snapshot());
  state.focus->subscribe([&writer = *state.writer](const focus::Copy& copy) {
    writer.write(focus::file_content(copy));
  });
  state.focus->subscribe(
      [&tray = *state.tray, app](const focus::Copy& copy) { tray.show(app, copy); });
}

}  // namespace

Status start_up(shell::App& mutable_app, ProgramState& state) {
  const shell::App app = mutable_app;

  // Without a usable folder the record and the windows start as the defaults; saves
  // report why.
  const auto directory = config_dir(app);
  if (directory) state.windows = load_window_memory(*directory);
  state.writer = make_writer(app, state.options.writer_timing);
  if (auto built = build_windows(app, state.windows); !built) return built;

  const focus::Loaded loaded = directory ? focus::load(*directory) : focus::Loaded{};
  if (loaded.unreadable)
    keep_unreadable_focus_file(app, *state.writer, *directory, *loaded.unreadable);
  make_focus_service(app, state, loaded.focus);

  if (auto item = tray::build(app, loaded.focus); !item) return std::unexpected(item.error());

  if (const auto overlay = app.get_window(overlay_label)) (void)overlay->hide();
  if (const auto setup = app.get_window(setup_label)) (void)setup->hide();
  sync_dock_presence_generic(app);
  if (const auto& restored = state.options.restored) {
    // A restart: the windows as they were, whatever a first start would show.
    state.stay_on_top = restored->overlay_on_top;
    if (std::ranges::find(restored->shown, main_label) == restored->shown.end())
      if (const auto main = app.get_window(main_label)) (void)main->hide();
    for (const std::string& label : restored->shown)
      if (label != main_label) show_window(app, label);
  } else if (loaded.focus.areas.empty()) {
    show_window(app, setup_label);
  }
  if (const auto overlay = app.get_window(overlay_label)) apply_stay_on_top(*overlay, state);

  attach_window_event_handler(app, state, main_label, false);
  attach_window_event_handler(app, state, overlay_label, true);
  attach_window_event_handler(app, state, setup_label, false);

  // A timer of the main loop: the record changes on the main thread only, with no thread
  // of the program's own. The overlay's timer runs while it is shown.
  app.add_timer(state.options.rotation_period, [&state](const shell::App&) {
    // The check and the step are two lock holds; the step applies its own rule to whatever
    // it finds, so a change in between does no harm.
    if (state.focus->rotation_due()) state.focus->change(focus::rotation_step);
  });
  return {};
}

shell::Notification no_tray_notice() {
  return {.id = "no-tray",
          .title = "Quillora is running without a tray icon",
          .body =
              "This desktop shows no tray icons. Right-click Quillora in your launcher "
              "to open it, edit your focus areas, show the focus timer or quit."};
}

void on_run_event(const shell::App& app, shell::RunEvent& event) {
  if (event.kind == shell::RunEvent::Kind::exit_requested && !event.exit_code) {
    event.prevent_exit();
  }
  if (event.kind == shell::RunEvent::Kind::tray_unseen) {
    // With no tray to show it, the menu's main entries are on the launcher entry.
    (void)app.notify(no_tray_notice());
  }
  if (event.kind == shell::RunEvent::Kind::replaced_on_disk) {
    (void)app.notify(updated_notification(event.reason));
    (void)app.show_window_notice(updated_window_notice());
  }
}

}  // namespace quillora
