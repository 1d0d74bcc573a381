#include "shell/gtk/gtk_backend.h"

#include <gtk/gtk.h>

#include <webkit2/webkit2.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <type_traits>
#include <utility>

#include "base/report.h"
#include "shell/gtk/bridge/bridge_calls.h"
#include "shell/gtk/engine/software_rendering.h"
#include "shell/gtk/glib/main_thread.h"
#include "shell/gtk/glib/repeating_call.h"
#include "shell/gtk/input/menu_keys.h"
#include "shell/gtk/process/app_folders.h"
#include "shell/gtk/process/application.h"
#include "shell/gtk/process/desktop_notification.h"
#include "shell/gtk/process/private_files.h"
#include "shell/gtk/process/restart_in_place.h"
#include "shell/gtk/process/system_opener.h"
#include "shell/gtk/sni/tray_set.h"
#include "shell/gtk/window/default_icon.h"
#include "shell/gtk/window/desktop_window.h"
#include "shell/gtk/window/display_choice.h"
#include "shell/gtk/window/user_action.h"
#include "shell/gtk/window/window_set.h"
#include "shell/gtk/window_services.h"
#include "shell/input/menu_accelerators.h"

namespace quillora::shell::gtk {
namespace {

// A second start hands over to the first, which brings this window forward.
constexpr std::string_view reactivated_window = "main";

class GtkBackend final : public Backend, public std::enable_shared_from_this<GtkBackend> {
 public:
  explicit GtkBackend(GtkBackendOptions options) : options_(std::move(options)) {}

  Status build(Config config, Hooks hooks) override {
    if (config.identity.identifier.empty()) return fail("the application has no identifier");
    std::set<std::string, std::less<>> labels;
    for (const auto& declared : config.windows) {
      if (!labels.insert(declared.options.label).second)
        return fail("window label `" + declared.options.label + "` is declared twice");
    }
    config_ = std::move(config);
    hooks_ = std::move(hooks);
    pages_ = config_.pages;
    pages_.insert(pages_.end(), options_.extra_pages.begin(), options_.extra_pages.end());
    folders_.emplace(app_folders(config_.identity.identifier, user_folders()));
    return {};
  }

  int run(const App& self, RunEventHandler on_run_event) override {
    self_.emplace(self);
    on_run_event_ = std::move(on_run_event);
    name_the_process(config_.identity.identifier, config_.identity.product_name);
    allow_fitting_gdk_backends();
    software_only_ = !has_gpu_render_node();
    if (software_only_) gl_kept_out_.emplace();
    // Before any web process starts, so that they inherit the private umask.
    private_files_.emplace(private_folders(*folders_), config_.identity.package_name);

    application_ = make_application(config_.identity.identifier,
                                    {&config_.launcher_actions, &config_.notice_actions},
                                    [this](const std::string& id) {
                                      // Before start-up there is nothing to act on; the requested
                                      // action runs after it.
                                      if (started_) deliver_menu_event(id);
                                    });
    GApplication* application = G_APPLICATION(application_.get());
    connect_signal(
        application_.get(), "activate",
        +[](GApplication*, gpointer self) { static_cast<GtkBackend*>(self)->activate(); }, this);
    windows_made_.emplace(application,
                          WindowSources{.config = &config_,
                                        .options = &options_,
                                        .app = &self_,
                                        .folders = &*folders_,
                                        .pages = &pages_,
                                        .software_only = software_only_,
                                        .user_umask = private_files_->user_umask()},
                          windows_, window_hooks());
    const int status =
        run_application(application, config_.launcher_actions, options_.launcher_action,
                        config_.identity.package_name, [this] { request_exit(0); });
    // The backend lives as long as the process: downloads still running end here.
    windows_made_->end_downloads();
    private_files_.reset();
    if (status != 0 && exit_code_ == 0) exit_code_ = status;
    if (started_) tell({RunEvent::Kind::exit, exit_code_});
    return exit_code_;
  }

  Status create_window(WindowOptions options) override {
    return main_.call([&]() -> Status { return create_window_here(std::move(options)); });
  }
  bool has_window(std::string_view label) override {
    return main_.call([&] { return windows_.find(label) != nullptr; });
  }
  std::vector<std::string> window_labels() override {
    return main_.call([&] { return windows_.labels(); });
  }
  // While a user's action in the tray is delivered, with its time; otherwise (a launcher
  // action, a menu key, a second start) with the launcher's startup notification.
  Status bring_forward(std::string_view label) override {
    return on_window(label,
                     [this](DesktopWindow& w) { gtk::bring_forward(w.window(), user_action_); });
  }
  Status hide(std::string_view label) override {
    return on_window(label, [](DesktopWindow& w) { gtk_widget_hide(GTK_WIDGET(w.window())); });
  }
  Result<std::string> window_title(std::string_view label) override {
    return on_window(label, [](DesktopWindow& w) {
      const char* title = gtk_window_get_title(w.window());
      return std::string(title != nullptr ? title : "");
    });
  }
  Result<Size> inner_size(std::string_view label) override {
    return on_window(label, [](DesktopWindow& w) { return w.inner_size(); });
  }
  Result<Geometry> geometry(std::string_view label) override {
    return on_window(label, [](DesktopWindow& w) { return w.geometry(); });
  }
  Status close(std::string_view label) override {
    // Posted: a close that goes through destroys the window, and may be asked for by its
    // own page, which is answered first.
    const std::string name(label);
    main_.post([this, name] {
      if (DesktopWindow* window = windows_.find(name)) window->request_close();
    });
    return {};
  }
  Result<bool> is_visible(std::string_view label) override {
    return on_window(label, [](DesktopWindow& w) {
      return static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(w.window())));
    });
  }
  Status set_placement(std::string_view label, Placement placement) override {
    return on_window(label, [placement](DesktopWindow& w) { w.place(placement); });
  }
  void on_window_event(std::string_view label, WindowEventHandler handler) override {
    main_.call([&] {
      DesktopWindow* window = windows_.find(label);
      if (window == nullptr) return;
      window->add_event_handler(
          [this, label = std::string(label), handler = std::move(handler)](WindowEvent& event) {
            if (self_) handler(*self_, Window(shared_from_this(), label), event);
          });
    });
  }

  Status set_dock_presence(DockPresence) override {
    // Linux has no application-level Dock: taskbars list windows, and the overlay keeps
    // itself out of them.
    return {};
  }
  Status notify(const Notification& notification) override {
    return main_.call([&]() -> Status {
      if (application_ == nullptr) return fail("the application is not running yet");
      send_notification(G_APPLICATION(application_.get()), notification);
      return {};
    });
  }
  Status show_window_notice(WindowNotice notice) override {
    return main_.call([&]() -> Status {
      window_notice_ = std::move(notice);
      for (const auto& window : windows_.all())
        show_notice_in(*window);
      return {};
    });
  }
  Status restart(std::vector<std::string> arguments) override {
    return main_.call([&]() -> Status {
      if (application_ == nullptr) return fail("the application is not running yet");
      return restart_.plan(G_APPLICATION(application_.get()), std::move(arguments),
                           config_.identity.package_name);
    });
  }
  Status run_on_main_thread(std::function<void()> task) override {
    main_.post(std::move(task));
    return {};
  }
  bool on_main_thread() override { return main_.is_current(); }
  TimerId add_timer(std::chrono::milliseconds period, TimerTick tick) override {
    return TimerId{call_every(period, [this, tick = std::move(tick)] {
      if (self_) tick(*self_);
    })};
  }
  void remove_timer(TimerId timer) override {
    // On the main thread, where ticks run: no tick of it starts once this returns.
    main_.call([timer] { g_source_remove(static_cast<guint>(timer)); });
  }
  void open_with_system(std::string uri) override {
    // A failure to start the opener is not reported: the link just does nothing visible.
    if (private_files_) (void)start_opener(system_opener, uri, private_files_->user_umask());
  }
  void exit(int code) override {
    main_.call([&] { request_exit(code); });
  }
  Result<std::filesystem::path> app_config_dir() override {
    if (!folders_) return fail("the application is not built yet");
    return folders_->config;
  }
  std::optional<Image> default_window_icon() override { return config_.default_window_icon; }

  // The ids were checked by the App handle. The accelerators are read here, once for the
  // menu: the tray item and the windows' keys go by this reading.
  Result<Menu> create_menu(std::vector<MenuItem> items) override {
    auto accelerators = read_accelerators(items);
    if (!accelerators) return std::unexpected(accelerators.error());
    return Menu{std::move(items), std::move(*accelerators)};
  }
  Status create_tray(TrayOptions options) override {
    return main_.call([&]() -> Status {
      if (auto created = trays_.create(options, config_.identity.product_name); !created)
        return created;
      menu_keys_.set(options.id, options.menu);
      return {};
    });
  }
  bool has_tray(std::string_view id) override {
    return main_.call([&] { return trays_.contains(id); });
  }
  Status present_tray(std::string_view id, TrayContent content) override {
    // One main-thread task, so the item never shows parts of two contents.
    return main_.call([&]() -> Status {
      auto presented = trays_.present(id, content);
      if (trays_.contains(id) && content.menu) menu_keys_.set(id, *content.menu);
      return presented;
    });
  }

 private:
  // What `action` gives for the window, on the main thread, or that there is no such window.
  template <class Action, class Value = std::invoke_result_t<Action&, DesktopWindow&>>
  Result<Value> on_window(std::string_view label, Action action) {
    return main_.call([&] { return windows_.with(label, action); });
  }

  void activate() {
    if (started_) {
      (void)bring_forward(reactivated_window);
      return;
    }
    started_ = true;
    // Windows are not added to the GtkApplication (it would quit with the last
    // one); the hold keeps it running until an exit request goes through.
    g_application_hold(G_APPLICATION(application_.get()));
    if (auto started = start(); !started) {
      // The one line not after the program's name: a failed start says so in its own words.
      std::fprintf(stderr, "error while running %s: %s\n", config_.identity.product_name.c_str(),
                   started.error().message.c_str());
      exit_code_ = 1;
      g_application_quit(G_APPLICATION(application_.get()));
      return;
    }
    if (auto limits = overlay_placement_limits(current_display_kind()))
      report(config_.identity.package_name, *limits);
    tell({RunEvent::Kind::ready, std::nullopt});
    if (options_.launcher_action) deliver_menu_event(*options_.launcher_action);
  }

  Status start() {
    if (config_.default_window_icon) set_default_window_icon(*config_.default_window_icon);
    for (const auto& declared : config_.windows) {
      if (!declared.create_at_start) continue;
      WindowOptions options = declared.options;
      if (auto override = options_.local_page_overrides.find(options.label);
          override != options_.local_page_overrides.end())
        options.address = PageAddress{PageAddress::Kind::local, override->second};
      if (auto created = create_window_here(std::move(options)); !created) return created;
    }
    if (!hooks_.setup) return {};
    App app = *self_;
    return hooks_.setup(app);
  }

  Status create_window_here(WindowOptions options) {
    if (application_ == nullptr || !started_) return fail("the application is not running yet");
    auto window = windows_made_->add(std::move(options));
    if (!window) return std::unexpected(window.error());
    show_notice_in(**window);
    gl_kept_out_.reset();
    return {};
  }

  WindowHooks window_hooks() {
    return {.on_page_call =
                [this](DesktopWindow& window, std::string message, WebKitScriptMessageReply* reply,
                       JSCContext* context) { handle_page_call(window, message, reply, context); },
            .on_close = [this](DesktopWindow& window) { close_window(window); },
            .menu_key =
                [this](guint keyval, GdkModifierType state) {
                  const auto id = menu_keys_.entry_for(keyval, state);
                  if (id) deliver_menu_event(*id);
                  return id.has_value();
                },
            .engine_replaced =
                [this](const std::string& reason) {
                  tell({.kind = RunEvent::Kind::replaced_on_disk, .reason = reason});
                }};
  }

  // Run events the program hears once it runs.
  void tell(RunEvent event) {
    if (on_run_event_ && self_) on_run_event_(*self_, event);
  }

  void show_notice_in(DesktopWindow& window) {
    if (!window_notice_) return;
    window.show_notice(*window_notice_, [this, action = window_notice_->button.action] {
      deliver_menu_event(action);
    });
  }

  // A close request went through: the window goes, and with the last one the
  // application is asked to exit (a request the program may refuse).
  void close_window(DesktopWindow& window) {
    if (windows_.remove(window) && windows_.empty()) request_exit(std::nullopt);
  }

  void request_exit(std::optional<int> code) {
    RunEvent event{RunEvent::Kind::exit_requested, code};
    if (on_run_event_ && self_) on_run_event_(*self_, event);
    if (event.exit_prevented) return;
    exit_code_ = code.value_or(0);
    if (application_) g_application_quit(G_APPLICATION(application_.get()));
  }

  void report_tray_unseen() {
    report(config_.identity.package_name, std::string(tray_unseen_notice));
    tell({RunEvent::Kind::tray_unseen, std::nullopt});
  }

  void deliver_menu_event(const std::string& id) {
    if (hooks_.on_menu_event && self_) hooks_.on_menu_event(*self_, MenuEvent{id});
  }

  // An entry the user chose in the tray menu: the windows it shows or activates come
  // forward with the time of that click, so a window manager that prevents focus stealing
  // lets them.
  void deliver_tray_click(const std::string& id, std::uint32_t time) {
    const auto outer = std::exchange(user_action_, time);
    deliver_menu_event(id);
    user_action_ = outer;
  }

  void handle_page_call(DesktopWindow& window, const std::string& message,
                        WebKitScriptMessageReply* reply, JSCContext* context) {
    answer_bridge_message(main_, window.label(), window.committed_uri(), message, reply, context,
                          {.app = self_ ? &*self_ : nullptr,
                           .config = config_,
                           .handler = hooks_.invoke_handler,
                           .window = Window(shared_from_this(), window.label())});
  }

  MainThread main_;
  GtkBackendOptions options_;
  Config config_;
  Hooks hooks_;
  std::vector<LocalPage> pages_;
  std::optional<AppFolders> folders_;  // worked out when built
  std::optional<App> self_;
  RunEventHandler on_run_event_;
  GObjectPtr<GtkApplication> application_;
  std::optional<WindowNotice> window_notice_;
  PlannedRestart restart_;
  // Before the windows, which it serves; after the application, which it uses.
  std::optional<WindowMaker> windows_made_;
  WindowSet windows_;
  TraySet trays_{
      options_.tray_host_grace,
      [this](const std::string& id, std::uint32_t time) { deliver_tray_click(id, time); },
      [this] { report_tray_unseen(); }};
  MenuKeyTable menu_keys_;  // of every tray's menu
  // While a user's action in the tray is delivered: its time (0: it carried none).
  std::optional<std::uint32_t> user_action_;
  bool software_only_ = false;
  std::optional<GlKeptOutOfThisProcess> gl_kept_out_;
  std::optional<PrivateFiles> private_files_;
  bool started_ = false;
  int exit_code_ = 0;
};

}  // namespace

std::shared_ptr<Backend> make_gtk_backend(GtkBackendOptions options) {
  return std::make_shared<GtkBackend>(std::move(options));
}

}  // namespace quillora::shell::gtk
