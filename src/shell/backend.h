// What a platform backend implements. The program never sees this: it talks to the
// App, Window and Tray handles, which forward here by label or id.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "shell/app.h"
#include "shell/config.h"
#include "shell/tray.h"
#include "shell/window.h"

namespace quillora::shell {

class Backend {
 public:
  virtual ~Backend() = default;

  // Takes the configuration and the program's hooks; nothing is shown yet.
  virtual Status build(Config config, Hooks hooks) = 0;
  // Creates the declared windows, runs the setup hook, then loops until an exit
  // request goes through. `self` is the handle given to hooks.
  virtual int run(const App& self, RunEventHandler on_run_event) = 0;

  // Windows, by label.
  virtual Status create_window(WindowOptions options) = 0;
  virtual bool has_window(std::string_view label) = 0;
  virtual std::vector<std::string> window_labels() = 0;
  virtual Status bring_forward(std::string_view label) = 0;
  virtual Status hide(std::string_view label) = 0;
  virtual Result<bool> is_visible(std::string_view label) = 0;
  virtual Result<std::string> window_title(std::string_view label) = 0;
  virtual Result<Size> inner_size(std::string_view label) = 0;
  virtual Result<Geometry> geometry(std::string_view label) = 0;
  virtual Status close(std::string_view label) = 0;
  virtual Status set_placement(std::string_view label, Placement placement) = 0;
  virtual void on_window_event(std::string_view label, WindowEventHandler handler) = 0;

  // Application.
  virtual Status set_dock_presence(DockPresence policy) = 0;
  virtual Status notify(const Notification& notification) = 0;
  virtual Status run_on_main_thread(std::function<void()> task) = 0;
  virtual bool on_main_thread() = 0;
  virtual TimerId add_timer(std::chrono::milliseconds period, TimerTick tick) = 0;
  virtual void remove_timer(TimerId timer) = 0;
  virtual void open_with_system(std::string uri) = 0;
  virtual void exit(int code) = 0;
  virtual Status show_window_notice(WindowNotice notice) = 0;
  virtual Status restart(std::vector<std::string> arguments) = 0;
  virtual Result<std::filesystem::path> app_config_dir() = 0;
  virtual std::optional<Image> default_window_icon() = 0;

  // Tray, by id.
  // The items' ids are there and tell them apart: the App handle checked them.
  virtual Result<Menu> create_menu(std::vector<MenuItem> items) = 0;
  virtual Status create_tray(TrayOptions options) = 0;
  virtual bool has_tray(std::string_view id) = 0;
  virtual Status present_tray(std::string_view id, TrayContent content) = 0;
};

}  // namespace quillora::shell
