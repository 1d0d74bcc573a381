// The application handle the program is written against, and how it is built and run.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "shell/config.h"
#include "shell/invoke.h"
#include "shell/tray.h"
#include "shell/window.h"

namespace quillora::shell {

class Backend;

// Whether the application shows in the Dock and the application switcher (macOS: the
// activation policy regular, 0, or accessory, 1). Where windows themselves stand in the
// taskbar, as on Linux, a backend has nothing more to do.
enum class DockPresence { shown, hidden };

class App;
// Gets the application's handle with every call, so the backend that keeps it holds no
// handle to itself.
using TimerTick = std::function<void(const App&)>;
// Names a running timer for remove_timer.
enum class TimerId : std::uint64_t {};

// A button that hands back `action`, one of the configuration's notice actions, as a
// menu event.
struct NoticeButton {
  std::string label;
  std::string action;
};

struct Notification {
  std::string id;
  std::string title;
  std::string body;
  std::vector<NoticeButton> buttons = {};
};

// A bar across the top of every window, drawn by the toolkit so that it shows without the
// web engine, with one button; windows made later show it too. A later one replaces it.
struct WindowNotice {
  std::string text;
  NoticeButton button;
  // Shown, drawn by the toolkit too, in place of a page the window cannot show while the
  // notice stands (one it never loaded, one whose web process ended).
  std::string page_text = {};
};

struct RunEvent {
  // tray_unseen: no tray host shows the tray item (stock GNOME, say), for a while after
  // start or after one went away; at most once a run.
  // replaced_on_disk: the program or the web engine this process runs was replaced on disk
  // (a package upgrade); `reason` says which file. At most once a run. Pages already
  // shown keep working; new ones wait for a restart.
  enum class Kind { ready, exit_requested, exit, tray_unseen, replaced_on_disk, other };
  Kind kind = Kind::other;
  std::optional<int> exit_code = std::nullopt;  // exit_requested: the code asked for, if any
  bool exit_prevented = false;
  std::string reason = {};
  void prevent_exit() { exit_prevented = true; }
};

// A cheap, copyable handle to the running application. Every operation may be
// called from any thread; the backend carries window and tray work out on the
// main thread and returns its result.
class App {
 public:
  explicit App(std::shared_ptr<Backend> backend);

  std::optional<Window> get_window(std::string_view label) const;
  std::vector<Window> windows() const;
  Result<Window> create_window(WindowOptions options) const;

  Status set_dock_presence(DockPresence policy) const;
  // A desktop notification with the app's name and icon; one with the same id replaces it.
  Status notify(const Notification& notification) const;
  Status run_on_main_thread(std::function<void()> task) const;
  // Whether the calling thread is the one that runs the main loop.
  bool on_main_thread() const;
  // Calls `tick` on the main thread every `period`, from now until it is removed or the
  // process ends.
  TimerId add_timer(std::chrono::milliseconds period, TimerTick tick) const;
  // Stops a timer of add_timer; its tick is not called again. Each id is removed at most
  // once.
  void remove_timer(TimerId timer) const;
  // Hands the address to the desktop, which opens it with the user's default application
  // for its kind. The address is one argument and never passes through a shell; nothing
  // waits for the opener, and a failure to start it is ignored.
  void open_with_system(const url::Url& target) const;
  // Raises an exit request carrying `code`; the process ends unless it is prevented.
  void exit(int code) const;
  Status show_window_notice(WindowNotice notice) const;
  // Replaces this process with the program installed at its own path, started with
  // `arguments`, once the main loop is free; the error says why it cannot. Whatever must be
  // kept is saved first, by the caller.
  Status restart(std::vector<std::string> arguments) const;

  Result<std::filesystem::path> app_config_dir() const;
  std::optional<Image> default_window_icon() const;

  // Validates the items (ids, accelerators) and returns the menu, or why it cannot be made.
  Result<Menu> create_menu(std::vector<MenuItem> items) const;
  Result<Tray> create_tray(TrayOptions options) const;
  std::optional<Tray> tray_by_id(std::string_view id) const;

 private:
  friend int run(const App& app, std::function<void(const App&, RunEvent&)> on_run_event);
  std::shared_ptr<Backend> backend_;
};

using SetupHook = std::function<Status(App&)>;
using MenuEventHandler = std::function<void(const App&, const MenuEvent&)>;
using RunEventHandler = std::function<void(const App&, RunEvent&)>;

struct Hooks {
  CommandHandler invoke_handler;
  SetupHook setup;
  MenuEventHandler on_menu_event;
};

// Collects the hooks, then builds the application on a backend.
class Builder {
 public:
  explicit Builder(std::shared_ptr<Backend> backend);
  Builder& invoke_handler(CommandHandler handler);
  Builder& setup(SetupHook hook);
  Builder& on_menu_event(MenuEventHandler handler);
  Result<App> build(Config config);

 private:
  std::shared_ptr<Backend> backend_;
  Hooks hooks_;
};

// Runs the event loop until an exit request goes through; returns its exit code.
int run(const App& app, RunEventHandler on_run_event);

}  // namespace quillora::shell
