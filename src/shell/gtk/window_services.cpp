#include "shell/gtk/window_services.h"

#include <utility>

#include "base/report.h"
#include "shell/engine/local_pages.h"
#include "shell/gtk/process/desktop_notification.h"
#include "shell/gtk/window/user_action.h"
#include "shell/permissions.h"

namespace quillora::shell::gtk {

WindowMaker::WindowMaker(GApplication* application, WindowSources sources, WindowSet& windows,
                         WindowHooks hooks)
    : application_(application), sources_(sources), windows_(windows), hooks_(std::move(hooks)) {
  const Identity& identity = sources_.config->identity;
  notifications_ = std::make_unique<WebNotifications>(
      application, identity.identifier, identity.package_name,
      // A click on a notification carries no time of its own: it has just happened.
      [&windows](std::string_view label) {
        if (DesktopWindow* window = windows.find(label)) bring_forward(window->window(), 0);
      });
  permission_requests_ =
      std::make_unique<PermissionRequests>(*notifications_, identity.package_name);
  downloads_ = std::make_unique<Downloads>(application, identity.identifier, identity.package_name,
                                           sources_.user_umask);
}

Result<SharedEngine*> WindowMaker::engine() {
  if (engine_) return engine_.get();
  auto made = SharedEngine::make(application_,
                                 {.folders = sources_.folders,
                                  .program_name = sources_.config->identity.package_name,
                                  .pages = sources_.pages,
                                  .software_only = sources_.software_only},
                                 [this](const std::string& reason) {
                                   report(sources_.config->identity.package_name,
                                          reason + "; new pages wait for a restart");
                                   hooks_.engine_replaced(reason);
                                 });
  if (!made) return std::unexpected(made.error());
  engine_ = std::move(*made);
  if (const auto& why = engine_->unconfined_because())
    send_notification(application_,
                      unconfined_pages_notice(sources_.config->identity.product_name, *why));
  notifications_->attach(engine_->context());
  downloads_->attach(engine_->context());
  idle_memory_ =
      std::make_unique<IdleMemory>(sources_.options->idle_memory_delay, return_freed_heap);
  return engine_.get();
}

Result<DesktopWindow*> WindowMaker::add(WindowOptions options) {
  if (options.label.empty()) return fail("a window needs a label");
  if (windows_.find(options.label) != nullptr)
    return fail("a window labelled `" + options.label + "` already exists");
  auto made_engine = engine();
  if (!made_engine) return std::unexpected(made_engine.error());
  SharedEngine& engine = **made_engine;
  const Config& config = *sources_.config;
  WindowServices services;
  services.context = engine.context();
  services.settings = engine.settings();
  // Our own pages get a web process of their own: a web process that remote content
  // compromised could otherwise post as them. Remote windows share one.
  const bool local = options.address.kind == PageAddress::Kind::local;
  // A related view starts its relation's web process as it is made (WebKitGTK 2.50):
  // while none may start, a window gets a view of its own, which starts nothing yet.
  // Workaround: WebKitGTK 2.50 starts the process on creation, not at the first load; no
  // upstream report found. Remove when a related view starts nothing until it loads.
  services.related_view =
      local || !engine.may_start_web_process() ? nullptr : windows_.first_remote_view();
  services.first_retry_delay = sources_.options->first_retry_delay;
  services.load_deadline = sources_.options->load_deadline;
  if (options.open_request_handler) {
    services.hand_out = [&app = *sources_.app,
                         handler = options.open_request_handler](const OpenRequest& request) {
      if (app) handler(*app, request);
    };
  }
  services.program_name = config.identity.package_name;
  services.page_bridge =
      config.global_script_interface && may_hold_grants(config.permissions, options.label, local);
  services.start_uri = options.address.kind == PageAddress::Kind::local
                           ? local_page_uri(options.address.value)
                           : options.address.value;
  services.on_page_call = hooks_.on_page_call;
  services.on_close = hooks_.on_close;
  services.may_start_web_process = [&engine] { return engine.may_start_web_process(); };
  services.menu_key = hooks_.menu_key;
  // A sign-in pop-up's page asks for nothing and downloads nothing.
  services.on_popup = [this](WebKitWebView* popup) {
    permission_requests_->attach(popup);
    downloads_->attach(popup, {}, nullptr, [] { return false; });
  };
  const bool notifications = options.notifications;
  const std::string page_uri = services.start_uri;
  if (notifications) notifications_->allow_origin_of(services.start_uri);
  DesktopWindow& window =
      windows_.add(DesktopWindow::create(std::move(options), std::move(services)));
  WebKitWebView* view = window.view();
  window.add_event_handler([this](WindowEvent& event) {
    if (event.kind != WindowEventKind::shown && event.kind != WindowEventKind::hidden) return;
    idle_memory_->on_screen(windows_.any_shown());
  });
  if (notifications)
    notifications_->attach(view, window.label(), [&window] { return window.committed_uri(); });
  permission_requests_->attach(view);
  downloads_->attach(view, page_uri, window.recent_navigations(), [this, view] {
    // Looked up each time: the view may outlive its window by a moment.
    const DesktopWindow* shown = windows_.showing(view);
    return shown != nullptr && shown->where() == NavigationVerdict::home;
  });
  return &window;
}

}  // namespace quillora::shell::gtk
