// An in-memory shell for program tests. It keeps windows, the tray item and the
// activation policy as plain data, records every operation in order, lets a test
// make chosen operations fail, and plays the user's and the pages' part: window
// events, menu activations, page calls (after the permission check) and exit requests.
//
// `run` is a real event loop: the thread that calls it is the main thread, tasks
// posted with `run_on_main_thread` run there in order, and every user or page action
// a test performs from its own thread is carried out there and waited for.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/app.h"
#include "shell/backend.h"

namespace quillora::fake {

// One operation the program asked of the shell, e.g. {"hide", "focus", ""} or
// {"set_placement", "focus", "overlay"}.
struct Operation {
  std::string name;
  std::string subject;  // a window label or tray id, when the operation has one
  std::string value;
  bool on_main_thread = false;

  // "name subject value", leaving out empty parts.
  std::string text() const;
};

struct WindowState {
  shell::WindowOptions options;
  bool visible = false;
  bool minimized = false;
  bool focused = false;
  shell::Placement placement = shell::Placement::ordinary;
  // What geometry() answers once the user has moved or resized the window (set_geometry).
  std::optional<shell::Geometry> geometry;
};

struct RunEventRecord {
  shell::RunEvent::Kind kind;
  std::optional<int> exit_code;
  bool prevented = false;
};

// How a navigation came about: whether its target is one of the app's own pages, and
// whether the user's click or key press started it.
struct NavigationSource {
  bool local_page = false;
  bool user_gesture = true;
  shell::NavigationKind kind = shell::NavigationKind::link;
};

class FakeBackend : public shell::Backend, public std::enable_shared_from_this<FakeBackend> {
 public:
  static std::shared_ptr<FakeBackend> create();

  // --- Set-up by the test ---------------------------------------------------------
  void set_config_dir(std::filesystem::path directory);
  // Called on every configuration-directory request before it is answered, on the
  // requesting thread, so a test can hold that thread there.
  void set_config_dir_hook(std::function<void()> hook);
  // Makes `operation` (a name as in the log, e.g. "create_window", "is_visible",
  // "create_menu", "create_tray", "app_config_dir", "build", "set_tray_title",
  // "run_on_main_thread") fail, for `subject` only or, with an empty subject, always.
  void inject_failure(std::string operation, std::string subject = "");
  void clear_failure(std::string operation, std::string subject = "");

  // --- What happened --------------------------------------------------------------
  std::vector<Operation> operations() const;
  // The texts of the operations whose name is in `names` (all when empty), in order.
  std::vector<std::string> log(std::set<std::string, std::less<>> names = {}) const;
  void clear_log();
  std::optional<WindowState> window(std::string_view label) const;
  std::optional<shell::TrayOptions> tray(std::string_view id) const;
  std::optional<shell::DockPresence> dock_presence() const;
  std::vector<RunEventRecord> run_events() const;
  std::optional<shell::Config> config() const;
  // Whether the setup hook ran and what it returned.
  std::optional<Status> setup_result() const;

  // --- The loop -------------------------------------------------------------------
  // Blocks until the setup hook has returned or the loop has ended.
  void wait_until_started() const;
  bool loop_running() const;
  // Ends the loop without any run event, as a test's clean-up.
  void stop_loop();
  // Runs queued main-thread tasks on the calling thread, for tests without a loop.
  std::size_t drain_tasks();

  // --- The user's and the pages' part, carried out on the main thread ------------
  shell::WindowEvent fire_window_event(std::string_view label, shell::WindowEvent event);
  void fire_menu_event(std::string_view id);
  // A page call from the page in window `label`; local pages are the app's own.
  Result<nlohmann::json> call(std::string_view label, std::string name,
                              nlohmann::json args = nlohmann::json::object(),
                              bool local_page = true);
  // A top-level navigation of the page in window `label`, decided as the shell does:
  // the window's rule keeps it, or it goes to the window's open-request handler.
  // Returns whether it stayed.
  bool navigate(std::string_view label, std::string_view address, NavigationSource source = {});
  // The addresses handed to the system opener, in order.
  std::vector<std::string> opened() const;
  // The same with the arguments as the page's JSON text, kept exactly as written.
  Result<nlohmann::json> call_with_text(std::string_view label, std::string name,
                                        std::string_view args, bool local_page = true);
  // An exit request as the shell raises it; returns whether it was held back.
  bool request_exit(std::optional<int> code);
  // How many timers are running.
  std::size_t timer_count() const;
  // The shell's report that no tray host shows the tray item.
  void report_tray_unseen();
  // The shell's report that the program or its engine was replaced on disk.
  void report_replaced_on_disk(std::string reason);
  void minimize(std::string_view label);
  // The user moved, resized or maximised the window: it now has `geometry`; raises
  // `moved` and `resized` as the shell would.
  void set_geometry(std::string_view label, shell::Geometry geometry);
  // Runs `work` on the main thread and waits for it, and for the tasks it posted there.
  void on_main_thread(const std::function<void()>& work);
  // Lets `span` of the shell's time pass: every timer due within it fires, in order, on
  // the main thread. No real time passes.
  void advance(std::chrono::milliseconds span);
  // Called on every main-thread post before the task is queued, on the posting thread,
  // so a test can hold that thread there.
  void set_post_hook(std::function<void()> hook);

  // --- shell::Backend -------------------------------------------------------------
  Status build(shell::Config config, shell::Hooks hooks) override;
  int run(const shell::App& self, shell::RunEventHandler on_run_event) override;
  Status create_window(shell::WindowOptions options) override;
  bool has_window(std::string_view label) override;
  std::vector<std::string> window_labels() override;
  Status bring_forward(std::string_view label) override;
  Status hide(std::string_view label) override;
  Result<bool> is_visible(std::string_view label) override;
  Result<std::string> window_title(std::string_view label) override;
  Result<shell::Size> inner_size(std::string_view label) override;
  Result<shell::Geometry> geometry(std::string_view label) override;
  Status close(std::string_view label) override;
  Status set_placement(std::string_view label, shell::Placement placement) override;
  void on_window_event(std::string_view label, shell::WindowEventHandler handler) override;
  Status set_dock_presence(shell::DockPresence policy) override;
  Status notify(const shell::Notification& notification) override;
  Status run_on_main_thread(std::function<void()> task) override;
  void open_with_system(std::string uri) override;
  bool on_main_thread() override;
  void exit(int code) override;
  Status show_window_notice(shell::WindowNotice notice) override;
  Status restart(std::vector<std::string> arguments) override;
  Result<std::filesystem::path> app_config_dir() override;
  std::optional<shell::Image> default_window_icon() override;
  Result<shell::Menu> create_menu(std::vector<shell::MenuItem> items) override;
  Status create_tray(shell::TrayOptions options) override;
  bool has_tray(std::string_view id) override;
  Status present_tray(std::string_view id, shell::TrayContent content) override;
  shell::TimerId add_timer(std::chrono::milliseconds period, shell::TimerTick tick) override;
  void remove_timer(shell::TimerId timer) override;

 private:
  // Hands `event` to the program's handler, as the shell does, and keeps it.
  void deliver_run_event(shell::RunEvent event);
  FakeBackend() = default;

  using Lock = std::unique_lock<std::mutex>;
  // Records the operation and says whether it is to fail; call with the lock held.
  bool record(const Lock& lock, std::string name, std::string subject = "", std::string value = "");
  bool on_main_thread_now() const;
  void post(std::function<void()> task);
  void post_window_event(std::string_view label, shell::WindowEventKind kind);
  void handle_exit_request(std::optional<int> code);
  void end_of_program();
  WindowState* find_window(const Lock& lock, std::string_view label);

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;

  std::vector<Operation> operations_;
  std::set<std::pair<std::string, std::string>> failures_;
  std::filesystem::path config_dir_;
  std::function<void()> config_dir_hook_;

  std::optional<shell::Config> config_;
  shell::Hooks hooks_;
  shell::RunEventHandler on_run_event_;
  std::optional<shell::App> self_;

  std::vector<std::pair<std::string, WindowState>> windows_;  // in creation order
  std::map<std::string, std::vector<shell::WindowEventHandler>, std::less<>> window_handlers_;
  std::map<std::string, shell::TrayOptions, std::less<>> trays_;
  std::optional<shell::DockPresence> dock_presence_;
  std::vector<RunEventRecord> run_events_;

  struct Timer {
    shell::TimerId id;
    std::chrono::milliseconds period;
    std::chrono::milliseconds due;
    shell::TimerTick tick;
  };
  std::vector<Timer> timers_;
  std::uint64_t timers_added_ = 0;
  std::chrono::milliseconds now_{0};
  std::function<void()> post_hook_;

  std::deque<std::function<void()>> tasks_;
  std::optional<std::thread::id> main_thread_;
  bool loop_running_ = false;
  bool loop_ended_ = false;
  bool stop_requested_ = false;
  std::optional<int> exit_code_;
  std::optional<Status> setup_result_;
};

}  // namespace quillora::fake
