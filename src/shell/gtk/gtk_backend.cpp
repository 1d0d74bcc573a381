#include "shell/gtk/gtk_backend.h"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <webkit2/webkit2.h>
#include <csignal>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <type_traits>

#include "base/report.h"
#include "shell/dispatch.h"
#include "shell/engine/local_pages.h"
#include "shell/gtk/bridge/bridge_calls.h"
#include "shell/gtk/downloads/downloads.h"
#include "shell/gtk/engine/engine_watch.h"
#include "shell/gtk/engine/software_rendering.h"
#include "shell/gtk/engine/web_engine.h"
#include "shell/gtk/glib/glib_handles.h"
#include "shell/gtk/glib/main_thread.h"
#include "shell/gtk/input/menu_keys.h"
#include "shell/gtk/permissions/permission_requests.h"
#include "shell/gtk/permissions/web_notifications.h"
#include "shell/gtk/process/activation_token.h"
#include "shell/gtk/process/idle_memory.h"
#include "shell/gtk/process/launcher_actions.h"
#include "shell/gtk/process/private_files.h"
#include "shell/gtk/process/restart_in_place.h"
#include "shell/gtk/process/system_opener.h"
#include "shell/gtk/sni/host_wait.h"
#include "shell/gtk/sni/status_notifier_item.h"
#include "shell/gtk/window/desktop_window.h"
#include "shell/gtk/window/display_choice.h"
#include "shell/gtk/window/placement.h"
#include "shell/gtk/window/user_action.h"
#include "shell/input/menu_accelerators.h"
#include "shell/invoke.h"
#include "shell/permissions.h"

namespace quillora::shell::gtk {
namespace {

// A second start hands over to the first, which brings this window forward.
constexpr std::string_view reactivated_window = "main";

GObjectPtr<GdkPixbuf> pixbuf_from(const Image& image) {
  if (image.width == 0 || image.height == 0 ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4)
    return nullptr;
  // The pixbuf takes a reference of its own to the bytes.
  GBytesPtr bytes(g_bytes_new(image.rgba.data(), image.rgba.size()));
  return adopt(gdk_pixbuf_new_from_bytes(
      bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
      static_cast<int>(image.height), static_cast<int>(image.width) * 4));
}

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
    return {};
  }

  int run(const App& self, RunEventHandler on_run_event) override {
    self_.emplace(self);
    on_run_event_ = std::move(on_run_event);
    adopt_activation_token();
    // X11 first, where the overlay's EWMH hints work (XWayland included), unless the
    // Wayland compositor floats it natively with its layer shell.
    gdk_set_allowed_backends(gdk_backend_order(wayland_offers_layer_shell()));
    software_only_ = !has_gpu_render_node();
    if (software_only_) gl_kept_out_.emplace();
    // The application id names the windows' class (X11) and app id (Wayland), so the
    // desktop matches them to the launcher entry of the same name.
    g_set_prgname(config_.identity.identifier.c_str());
    g_set_application_name(config_.identity.product_name.c_str());
    // Before any web process starts, so that they inherit the private umask.
    auto own_config_dir = app_config_dir();
    private_files_.emplace(
        app_folders(config_.identity.identifier,
                    own_config_dir ? std::optional(*own_config_dir) : std::nullopt),
        config_.identity.package_name);

    const char* id = g_application_id_is_valid(config_.identity.identifier.c_str())
                         ? config_.identity.identifier.c_str()
                         : nullptr;
    // Unique on the session bus: a second start activates the first and ends.
    // Without a session bus GApplication runs on, unshared.
    application_ = adopt(gtk_application_new(id, G_APPLICATION_DEFAULT_FLAGS));
    connect_signal(application_.get(), "activate", on_activate, this);
    for (const auto* actions : {&config_.launcher_actions, &config_.notice_actions}) {
      add_launcher_actions(G_APPLICATION(application_.get()), *actions,
                           [this](const std::string& id) {
                             // Before start-up there is nothing to act on; the requested
                             // action runs after it.
                             if (started_) deliver_menu_event(id);
                           });
    }
    notifications_ = std::make_unique<WebNotifications>(
        G_APPLICATION(application_.get()), config_.identity.identifier,
        config_.identity.package_name,
        // A click on a notification carries no time of its own: it has just happened.
        [this](std::string_view label) {
          if (DesktopWindow* window = find(label)) bring_forward_for_user(window->window(), 0);
        });
    permission_requests_ =
        std::make_unique<PermissionRequests>(*notifications_, config_.identity.package_name);
    downloads_ =
        std::make_unique<Downloads>(G_APPLICATION(application_.get()), config_.identity.identifier,
                                    config_.identity.package_name, private_files_->user_umask());
    if (options_.launcher_action) {
      if (auto forwarded =
              forward_launcher_action(G_APPLICATION(application_.get()), config_.launcher_actions,
                                      *options_.launcher_action, config_.identity.package_name))
        return *forwarded;
    }
    const guint terminate = g_unix_signal_add(SIGTERM, on_termination_signal, this);
    const guint interrupt = g_unix_signal_add(SIGINT, on_termination_signal, this);
    const int status = g_application_run(G_APPLICATION(application_.get()), 0, nullptr);
    g_source_remove(terminate);
    g_source_remove(interrupt);
    // The backend lives as long as the process: downloads still running are cancelled
    // here, and leave nothing in the download folder.
    downloads_.reset();
    private_files_.reset();
    if (status != 0 && exit_code_ == 0) exit_code_ = status;
    if (started_) {
      RunEvent event{RunEvent::Kind::exit, exit_code_};
      if (on_run_event_) on_run_event_(*self_, event);
    }
    return exit_code_;
  }

  Status create_window(WindowOptions options) override {
    return main_.call([&]() -> Status { return create_window_here(std::move(options)); });
  }

  bool has_window(std::string_view label) override {
    return main_.call([&] { return find(label) != nullptr; });
  }

  std::vector<std::string> window_labels() override {
    return main_.call([&] {
      std::vector<std::string> labels;
      for (const auto& window : windows_)
        labels.push_back(window->label());
      return labels;
    });
  }

  // While a user's action in the tray is delivered, with its time, so a window manager that
  // prevents focus stealing lets the window come. Otherwise (a launcher action, a menu key,
  // a second start) GTK asks with the time (X11) or token (Wayland) of the launcher's
  // startup notification, which a second start passes on with its activation.
  Status bring_forward(std::string_view label) override {
    return on_window(label, [this](DesktopWindow& w) {
      if (user_action_) {
        bring_forward_for_user(w.window(), *user_action_);
        // Asked again, now that it is mapped: a hidden window's first request only maps it,
        // and mutter and xfwm4 give it the keyboard on the second.
        // Workaround: mutter 43 and xfwm4 4.18 map a hidden window on its first present without
        // focusing it; no upstream report found. Remove when one present gives the keyboard
        // under both (tests/e2e/app_activation_test.py).
        gtk_window_present_with_time(w.window(), user_action_time(w.window(), *user_action_));
        return;
      }
      gtk_widget_show(GTK_WIDGET(w.window()));
      gtk_window_deiconify(w.window());
      gtk_window_present(w.window());
    });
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
      if (DesktopWindow* window = find(name)) window->request_close();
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
      DesktopWindow* window = find(label);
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
      // GIO picks the desktop's notification service and shows the app's name and icon
      // from the launcher entry named by the application id.
      GObjectPtr<GNotification> shown = adopt(g_notification_new(notification.title.c_str()));
      g_notification_set_body(shown.get(), notification.body.c_str());
      for (const NoticeButton& button : notification.buttons) {
        const std::string action = "app." + button.action;
        g_notification_add_button(shown.get(), button.label.c_str(), action.c_str());
      }
      g_application_send_notification(G_APPLICATION(application_.get()), notification.id.c_str(),
                                      shown.get());
      return {};
    });
  }
  Status show_window_notice(WindowNotice notice) override {
    return main_.call([&]() -> Status {
      window_notice_ = std::move(notice);
      for (const auto& window : windows_)
        show_notice_in(*window);
      return {};
    });
  }
  Status restart(std::vector<std::string> arguments) override {
    return main_.call([&]() -> Status {
      if (application_ == nullptr) return fail("the application is not running yet");
      if (auto possible = can_restart(); !possible) return possible;
      // Once the loop is free: a D-Bus call that asked for it (the notification's button,
      // an action) gets its answer first.
      restart_.when_free(
          [this, arguments = std::move(arguments)] {
            restart_in_place(G_APPLICATION(application_.get()), arguments,
                             config_.identity.package_name);
          },
          G_PRIORITY_DEFAULT);
      return {};
    });
  }
  Status run_on_main_thread(std::function<void()> task) override {
    main_.post(std::move(task));
    return {};
  }
  bool on_main_thread() override { return main_.is_current(); }
  TimerId add_timer(std::chrono::milliseconds period, TimerTick tick) override {
    auto* timer = new Timer{this, std::move(tick)};
    const guint source =
        g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(period.count()), on_timer, timer,
                           [](gpointer data) { delete static_cast<Timer*>(data); });
    return TimerId{source};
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
    // g_get_user_config_dir honours $XDG_CONFIG_HOME and defaults to ~/.config (the home
    // folder from the password database when $HOME is unset). It passes a relative
    // $XDG_CONFIG_HOME on as it is, which the XDG rules say to ignore: it would put the
    // file wherever the app happened to be started.
    // Workaround: GLib 2.74 returns a relative $XDG_CONFIG_HOME unchanged; no upstream report
    // found. Remove when g_get_user_config_dir ignores a relative value.
    std::filesystem::path base = g_get_user_config_dir();
    if (!base.is_absolute()) base = std::filesystem::path(g_get_home_dir()) / ".config";
    if (!base.is_absolute()) return fail("no absolute configuration folder");
    return base / config_.identity.identifier;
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
      if (trays_.contains(options.id)) return fail("tray `" + options.id + "` exists already");
      auto item = StatusNotifierItem::create(
          options, config_.identity.product_name,
          [this](const std::string& id, std::uint32_t time) { deliver_tray_click(id, time); },
          [this](bool host_seen) { tray_host_wait_->observe(host_seen); });
      if (!item) return std::unexpected(item.error());
      // The item reports nothing before a later main-loop pass, by when this is made. One
      // wait for the process: its notice is given once, whatever the trays.
      if (!tray_host_wait_) {
        tray_host_wait_ =
            std::make_unique<HostWait>(options_.tray_host_grace, [this] { report_tray_unseen(); });
      }
      trays_.emplace(options.id, std::move(*item));
      menu_keys_.set(options.id, options.menu);
      return {};
    });
  }
  bool has_tray(std::string_view id) override {
    return main_.call([&] { return trays_.find(id) != trays_.end(); });
  }
  Status present_tray(std::string_view id, TrayContent content) override {
    // One main-thread task, so the item never shows parts of two contents.
    return on_tray(id, [&](StatusNotifierItem& tray) -> Status {
      auto titled = tray.set_title(content.title);
      auto tipped = tray.set_tooltip(content.tooltip);
      auto badged = tray.set_badge(content.badge);
      if (content.menu) {
        tray.set_menu(*content.menu);
        menu_keys_.set(id, *content.menu);
      }
      if (!titled) return titled;
      if (!tipped) return tipped;
      return badged;
    });
  }

 private:
  // What `action` gives for the window, on the main thread, or that there is no such window.
  template <class Action, class Value = std::invoke_result_t<Action&, DesktopWindow&>>
  Result<Value> on_window(std::string_view label, Action action) {
    return main_.call([&]() -> Result<Value> {
      DesktopWindow* window = find(label);
      if (window == nullptr) return fail("no window labelled `" + std::string(label) + "`");
      if constexpr (std::is_void_v<Value>) {
        action(*window);
        return {};
      } else {
        return action(*window);
      }
    });
  }

  template <class Action>
  Status on_tray(std::string_view id, Action action) {
    return main_.call([&]() -> Status {
      auto found = trays_.find(id);
      if (found == trays_.end()) return fail("no tray with id `" + std::string(id) + "`");
      return action(*found->second);
    });
  }

  DesktopWindow* find(std::string_view label) const {
    auto found = std::ranges::find_if(windows_, [&](const auto& w) { return w->label() == label; });
    return found == windows_.end() ? nullptr : found->get();
  }

  struct Timer {
    GtkBackend* backend;
    TimerTick tick;
  };
  static gboolean on_timer(gpointer data) {
    auto* timer = static_cast<Timer*>(data);
    if (timer->backend->self_) timer->tick(*timer->backend->self_);
    return G_SOURCE_CONTINUE;
  }

  // SIGTERM and SIGINT end the app as its Quit does, so what it still has to write
  // reaches the disk first.
  static gboolean on_termination_signal(gpointer self) {
    static_cast<GtkBackend*>(self)->request_exit(0);
    return G_SOURCE_CONTINUE;
  }

  static void on_activate(GApplication*, gpointer self) {
    static_cast<GtkBackend*>(self)->activate();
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
    RunEvent ready{RunEvent::Kind::ready, std::nullopt};
    if (on_run_event_) on_run_event_(*self_, ready);
    if (options_.launcher_action) deliver_menu_event(*options_.launcher_action);
  }

  Status start() {
    if (config_.default_window_icon) {
      if (auto icon = pixbuf_from(*config_.default_window_icon))
        gtk_window_set_default_icon(icon.get());
    }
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

  Result<WebKitWebContext*> web_context() {
    if (context_) return context_.get();
    // The sandbox proxies the session bus for the web processes, and the engine ends this
    // process when the bus its address names cannot be reached; the app needs the bus for
    // its tray anyway, so it stops here with a message instead, before any page loads.
    // Workaround: WebKitGTK 2.50 (xdg-dbus-proxy 0.1.4) ends the process when that bus is
    // unreachable; no upstream report found. Remove when the engine reports it instead.
    if (g_getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr &&
        g_application_get_dbus_connection(G_APPLICATION(application_.get())) == nullptr)
      return fail("cannot reach the session bus (DBUS_SESSION_BUS_ADDRESS)");
    // The engine's files as they are before its first process starts.
    // Per boot: an end before the last reboot says nothing of the engine now.
    const std::filesystem::path end_mark = std::filesystem::path(g_get_user_runtime_dir()) /
                                           config_.identity.identifier / "web-engine-ended";
    engine_watch_ = std::make_unique<EngineWatch>(end_mark, [this](const std::string& reason) {
      report(config_.identity.package_name, reason + "; new pages wait for a restart");
      RunEvent replaced{.kind = RunEvent::Kind::replaced_on_disk, .reason = reason};
      if (on_run_event_ && self_) on_run_event_(*self_, replaced);
    });
    auto engine = make_web_engine({.identifier = config_.identity.identifier,
                                   .program_name = config_.identity.package_name,
                                   .pages = &pages_,
                                   .software_only = software_only_});
    context_ = std::move(engine.context);
    settings_ = std::move(engine.settings);
    // Standard error is not seen from a start at login or from the launcher.
    if (engine.unconfined_because) {
      const std::string& product = config_.identity.product_name;
      (void)notify({.id = "web-pages-unconfined",
                    .title = "Web pages run without their sandbox",
                    .body = product + " cannot confine its web pages: " +
                            *engine.unconfined_because + ", then restart " + product +
                            ". Until then a flaw in the web engine could reach your files."});
    }
    notifications_->attach(context_.get());
    downloads_->attach(context_.get());
    idle_memory_ = std::make_unique<IdleMemory>(options_.idle_memory_delay, return_freed_heap);
    return context_.get();
  }

  Status create_window_here(WindowOptions options) {
    if (application_ == nullptr || !started_) return fail("the application is not running yet");
    if (options.label.empty()) return fail("a window needs a label");
    if (find(options.label) != nullptr)
      return fail("a window labelled `" + options.label + "` already exists");
    WindowServices services;
    auto context = web_context();
    if (!context) return std::unexpected(context.error());
    services.context = *context;
    services.settings = settings_.get();
    // Our own pages get a web process of their own: a web process that remote content
    // compromised could otherwise post as them. Remote windows share one.
    const bool local = options.address.kind == PageAddress::Kind::local;
    // A related view starts its relation's web process as it is made (WebKitGTK 2.50):
    // while none may start, a window gets a view of its own, which starts nothing yet.
    // Workaround: WebKitGTK 2.50 starts the process on creation, not at the first load; no
    // upstream report found. Remove when a related view starts nothing until it loads.
    services.related_view =
        local || !engine_watch_->may_start_web_process() ? nullptr : first_remote_view();
    services.first_retry_delay = options_.first_retry_delay;
    services.load_deadline = options_.load_deadline;
    if (options.open_request_handler) {
      services.hand_out = [this,
                           handler = options.open_request_handler](const OpenRequest& request) {
        if (self_) handler(*self_, request);
      };
    }
    services.program_name = config_.identity.package_name;
    services.page_bridge = config_.global_script_interface &&
                           may_hold_grants(config_.permissions, options.label, local);
    services.start_uri = options.address.kind == PageAddress::Kind::local
                             ? local_page_uri(options.address.value)
                             : options.address.value;
    services.on_page_call = [this](DesktopWindow& window, std::string message,
                                   WebKitScriptMessageReply* reply, JSCContext* context) {
      handle_page_call(window, message, reply, context);
    };
    services.on_close = [this](DesktopWindow& window) { close_window(window); };
    services.may_start_web_process = [this] { return engine_watch_->may_start_web_process(); };
    services.menu_key = [this](guint keyval, GdkModifierType state) {
      const auto id = menu_keys_.entry_for(keyval, state);
      if (id) deliver_menu_event(*id);
      return id.has_value();
    };
    // A sign-in pop-up's page asks for nothing and downloads nothing.
    services.on_popup = [this](WebKitWebView* popup) {
      permission_requests_->attach(popup);
      downloads_->attach(popup, {}, nullptr, [] { return false; });
    };
    const bool notifications = options.notifications;
    const std::string page_uri = services.start_uri;
    if (notifications) notifications_->allow_origin_of(services.start_uri);
    windows_.push_back(DesktopWindow::create(std::move(options), std::move(services)));
    show_notice_in(*windows_.back());
    WebKitWebView* view = windows_.back()->view();
    windows_.back()->add_event_handler([this](WindowEvent& event) {
      if (event.kind != WindowEventKind::shown && event.kind != WindowEventKind::hidden) return;
      idle_memory_->on_screen(std::ranges::any_of(windows_, [](const auto& w) {
        return static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(w->window())));
      }));
    });
    if (notifications) {
      DesktopWindow* window = windows_.back().get();
      notifications_->attach(view, window->label(), [window] { return window->committed_uri(); });
    }
    permission_requests_->attach(view);
    downloads_->attach(view, page_uri, windows_.back()->recent_navigations(), [this, view] {
      // Looked up each time: the view may outlive its window by a moment.
      const auto found =
          std::ranges::find_if(windows_, [view](const auto& w) { return w->view() == view; });
      return found != windows_.end() && (*found)->where() == NavigationVerdict::home;
    });
    gl_kept_out_.reset();
    return {};
  }

  void show_notice_in(DesktopWindow& window) {
    if (!window_notice_) return;
    window.show_notice(*window_notice_, [this, action = window_notice_->button.action] {
      deliver_menu_event(action);
    });
  }

  WebKitWebView* first_remote_view() const {
    auto found =
        std::ranges::find_if(windows_, [](const auto& w) { return !w->shows_local_page(); });
    return found == windows_.end() ? nullptr : (*found)->view();
  }

  // A close request went through: the window goes, and with the last one the
  // application is asked to exit (a request the program may refuse).
  void close_window(DesktopWindow& window) {
    auto found = std::ranges::find_if(windows_, [&](const auto& w) { return w.get() == &window; });
    if (found == windows_.end()) return;
    std::unique_ptr<DesktopWindow> closing = std::move(*found);
    windows_.erase(found);
    WindowEvent destroyed{WindowEventKind::destroyed};
    closing->emit(destroyed);
    closing.reset();
    if (windows_.empty()) request_exit(std::nullopt);
  }

  void request_exit(std::optional<int> code) {
    RunEvent event{RunEvent::Kind::exit_requested, code};
    if (on_run_event_ && self_) on_run_event_(*self_, event);
    if (event.exit_prevented) return;
    exit_code_ = code.value_or(0);
    if (application_) g_application_quit(G_APPLICATION(application_.get()));
  }

  void report_tray_unseen() {
    report(config_.identity.package_name,
           "no tray host is running on this desktop (no StatusNotifierItem host on the session "
           "bus), so the tray item is not shown; its menu's main entries are in the launcher "
           "entry's menu");
    RunEvent unseen{RunEvent::Kind::tray_unseen, std::nullopt};
    if (on_run_event_ && self_) on_run_event_(*self_, unseen);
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
  std::optional<App> self_;
  RunEventHandler on_run_event_;
  GObjectPtr<GtkApplication> application_;
  // Before the windows, which they serve; after the application, which they use.
  std::unique_ptr<WebNotifications> notifications_;
  std::unique_ptr<EngineWatch> engine_watch_;
  std::optional<WindowNotice> window_notice_;
  MainLoopCall restart_;
  std::unique_ptr<PermissionRequests> permission_requests_;  // asks notifications_
  std::unique_ptr<Downloads> downloads_;
  std::unique_ptr<IdleMemory> idle_memory_;  // made with the web context
  GObjectPtr<WebKitWebContext> context_;
  GObjectPtr<WebKitSettings> settings_;
  std::vector<std::unique_ptr<DesktopWindow>> windows_;  // in the order they were made
  std::unique_ptr<HostWait> tray_host_wait_;             // outlives the trays, which report to it
  std::map<std::string, std::unique_ptr<StatusNotifierItem>, std::less<>> trays_;
  MenuKeyTable menu_keys_;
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
