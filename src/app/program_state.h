// Everything the running program owns: made by start-up, reached by the handlers, which
// hold it by reference. It lives in run_program's frame, longer than the main loop.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/window_memory.h"
#include "focus/service.h"
#include "shell/app.h"
#include "storage/file_writer.h"
#include "tray/presenter.h"

namespace quillora {

inline constexpr std::chrono::milliseconds rotation_period = std::chrono::seconds(90);
inline constexpr std::chrono::milliseconds stay_on_top_period = std::chrono::seconds(2);
inline constexpr std::chrono::milliseconds geometry_save_delay = std::chrono::milliseconds(500);

// The windows a restart brings back as they were.
struct RestoredWindows {
  std::vector<std::string> shown;  // labels
  bool overlay_on_top = true;
  friend bool operator==(const RestoredWindows&, const RestoredWindows&) = default;
};

struct StartupOptions {
  std::chrono::milliseconds rotation_period = quillora::rotation_period;
  std::chrono::milliseconds stay_on_top_period = quillora::stay_on_top_period;
  storage::WriterTiming writer_timing;
  std::optional<RestoredWindows> restored;  // a restart's
};

struct ProgramState {
  StartupOptions options;
  // The overlay's stay-on-top setting: on at every start, never saved.
  std::atomic<bool> stay_on_top{true};
  // Runs while the overlay is shown. Main thread only.
  std::optional<shell::TimerId> overlay_timer;
  // What start-up loaded of the windows, and every change since, numbered for the
  // writer. Main thread only.
  WindowMemory windows;
  std::uint64_t windows_version = 0;
  // Set while a save of `main`'s geometry waits for the user to stop moving it.
  std::optional<shell::TimerId> geometry_save;
  // Made by start-up before anything can change; page calls and menu events come later.
  // It saves both the focus file and the windows' file.
  std::unique_ptr<storage::FileWriter> writer;
  std::unique_ptr<focus::FocusService> focus;
  std::unique_ptr<tray::TrayPresenter> tray;
};

}  // namespace quillora
