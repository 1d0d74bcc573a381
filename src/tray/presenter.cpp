#include "tray/presenter.h"

#include "tray/tray_item.h"

namespace quillora::tray {

TrayPresenter::TrayPresenter(const focus::Copy& shown) : shown_(shown.sequence) {}

void TrayPresenter::show(const shell::App& app, const focus::Copy& copy) {
  // The check and the update happen together on the main thread, so a copy that loses a
  // race to a newer one is dropped there. Changes made there (menu clicks, page commands,
  // timers) are shown at once.
  if (app.on_main_thread()) {
    show_here(app, copy);
    return;
  }
  (void)app.run_on_main_thread([this, app, copy] { show_here(app, copy); });
}

void TrayPresenter::show_here(const shell::App& app, const focus::Copy& copy) {
  if (copy.sequence <= shown_) return;
  shown_ = copy.sequence;
  present(app, copy.focus);
}

}  // namespace quillora::tray
