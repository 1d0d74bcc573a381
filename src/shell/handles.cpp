// The handles forward to the backend and hold no state of their own; what every backend
// would check alike (a menu's ids) is checked here, once, before it gets there.
#include <set>
#include <string_view>

#include "shell/app.h"
#include "shell/backend.h"

namespace quillora::shell {

// A click hands back an entry's id, so each entry but a separator needs one of its own.
Status check_menu_ids(const std::vector<MenuItem>& items) {
  std::set<std::string_view> ids;
  for (const auto& item : items) {
    if (item.kind == MenuItem::Kind::separator) continue;
    if (item.id.empty()) return fail("menu item `" + item.text + "` has no id");
    if (!ids.insert(item.id).second) return fail("menu item id `" + item.id + "` is used twice");
  }
  return {};
}

Window::Window(std::shared_ptr<Backend> backend, std::string label)
    : backend_(std::move(backend)), label_(std::move(label)) {}
Status Window::bring_forward() const {
  return backend_->bring_forward(label_);
}
Status Window::hide() const {
  return backend_->hide(label_);
}
Result<bool> Window::is_visible() const {
  return backend_->is_visible(label_);
}
Result<std::string> Window::title() const {
  return backend_->window_title(label_);
}
Result<Size> Window::inner_size() const {
  return backend_->inner_size(label_);
}
Result<Geometry> Window::geometry() const {
  return backend_->geometry(label_);
}
Status Window::close() const {
  return backend_->close(label_);
}
Status Window::set_placement(Placement placement) const {
  return backend_->set_placement(label_, placement);
}
void Window::on_window_event(WindowEventHandler handler) const {
  backend_->on_window_event(label_, std::move(handler));
}

Tray::Tray(std::shared_ptr<Backend> backend, std::string id)
    : backend_(std::move(backend)), id_(std::move(id)) {}
Status Tray::present(TrayContent content) const {
  return backend_->present_tray(id_, std::move(content));
}

App::App(std::shared_ptr<Backend> backend) : backend_(std::move(backend)) {}

std::optional<Window> App::get_window(std::string_view label) const {
  if (!backend_->has_window(label)) return std::nullopt;
  return Window(backend_, std::string(label));
}
std::vector<Window> App::windows() const {
  std::vector<Window> result;
  for (auto& label : backend_->window_labels())
    result.emplace_back(backend_, std::move(label));
  return result;
}
Result<Window> App::create_window(WindowOptions options) const {
  std::string label = options.label;
  if (auto created = backend_->create_window(std::move(options)); !created) {
    return std::unexpected(created.error());
  }
  return Window(backend_, std::move(label));
}
Status App::set_dock_presence(DockPresence policy) const {
  return backend_->set_dock_presence(policy);
}
Status App::notify(const Notification& notification) const {
  return backend_->notify(notification);
}
Status App::run_on_main_thread(std::function<void()> task) const {
  return backend_->run_on_main_thread(std::move(task));
}
bool App::on_main_thread() const {
  return backend_->on_main_thread();
}
TimerId App::add_timer(std::chrono::milliseconds period, TimerTick tick) const {
  return backend_->add_timer(period, std::move(tick));
}
void App::remove_timer(TimerId timer) const {
  backend_->remove_timer(timer);
}
void App::open_with_system(const url::Url& target) const {
  backend_->open_with_system(target.href);
}
void App::exit(int code) const {
  backend_->exit(code);
}
Status App::show_window_notice(WindowNotice notice) const {
  return backend_->show_window_notice(std::move(notice));
}
Status App::restart(std::vector<std::string> arguments) const {
  return backend_->restart(std::move(arguments));
}
Result<std::filesystem::path> App::app_config_dir() const {
  return backend_->app_config_dir();
}
std::optional<Image> App::default_window_icon() const {
  return backend_->default_window_icon();
}
Result<Menu> App::create_menu(std::vector<MenuItem> items) const {
  if (auto checked = check_menu_ids(items); !checked) return std::unexpected(checked.error());
  return backend_->create_menu(std::move(items));
}
Result<Tray> App::create_tray(TrayOptions options) const {
  std::string id = options.id;
  if (auto created = backend_->create_tray(std::move(options)); !created) {
    return std::unexpected(created.error());
  }
  return Tray(backend_, std::move(id));
}
std::optional<Tray> App::tray_by_id(std::string_view id) const {
  if (!backend_->has_tray(id)) return std::nullopt;
  return Tray(backend_, std::string(id));
}

Builder::Builder(std::shared_ptr<Backend> backend) : backend_(std::move(backend)) {}
Builder& Builder::invoke_handler(CommandHandler handler) {
  hooks_.invoke_handler = std::move(handler);
  return *this;
}
Builder& Builder::setup(SetupHook hook) {
  hooks_.setup = std::move(hook);
  return *this;
}
Builder& Builder::on_menu_event(MenuEventHandler handler) {
  hooks_.on_menu_event = std::move(handler);
  return *this;
}
Result<App> Builder::build(Config config) {
  if (auto built = backend_->build(std::move(config), std::move(hooks_)); !built) {
    return std::unexpected(built.error());
  }
  return App(backend_);
}

int run(const App& app, RunEventHandler on_run_event) {
  return app.backend_->run(app, std::move(on_run_event));
}

}  // namespace quillora::shell
