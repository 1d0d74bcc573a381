// Keeps the tray item on the newest copy of the focus record. Copies may come from any
// thread, and out of order when two changes race; the item is updated on the main thread
// and never goes back to a copy older than one it has shown.
#pragma once

#include <cstdint>

#include "focus/service.h"
#include "shell/app.h"

namespace quillora::tray {

class TrayPresenter {
 public:
  // `shown` is the copy the item was built from.
  explicit TrayPresenter(const focus::Copy& shown);
  TrayPresenter(const TrayPresenter&) = delete;
  TrayPresenter& operator=(const TrayPresenter&) = delete;

  // Shows `copy` on the main thread, unless a newer one has been shown by then. The
  // presenter must outlive the application's main loop.
  void show(const shell::App& app, const focus::Copy& copy);

 private:
  void show_here(const shell::App& app, const focus::Copy& copy);

  std::uint64_t shown_;  // main thread only
};

}  // namespace quillora::tray
