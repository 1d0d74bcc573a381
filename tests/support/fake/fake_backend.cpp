#include "support/fake/fake_backend.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "shell/dispatch.h"
#include "shell/invoke.h"
#include "shell/permissions.h"

namespace quillora::fake {
namespace {

const char* policy_name(shell::DockPresence policy) {
  return policy == shell::DockPresence::shown ? "shown" : "hidden";
}

// Gives the ids in menu order for the log, with a dash for a separator: `open`, a separator and
// `quit` give "open,-,quit".
std::string menu_ids(const std::vector<shell::MenuItem>& items) {
  std::string ids;
  for (const auto& item : items) {
    if (!ids.empty()) ids += ',';
    ids += item.kind == shell::MenuItem::Kind::separator ? "-" : item.id;
  }
  return ids;
}

}  // namespace

// Empty parts are left out, so a timer reads "add_timer 500" and a placement "set_placement focus
// overlay". Tests compare these texts literally.
std::string Operation::text() const {
  std::string result = name;
  if (!subject.empty()) result += " " + subject;
  if (!value.empty()) result += " " + value;
  return result;
}

// Several methods call shared_from_this(), which works only on an object that a shared_ptr already
// owns.
std::shared_ptr<FakeBackend> FakeBackend::create() {
  return std::shared_ptr<FakeBackend>(new FakeBackend());
}

// --- Set-up ------------------------------------------------------------------------

void FakeBackend::set_config_dir(std::filesystem::path directory) {
  Lock lock(mutex_);
  config_dir_ = std::move(directory);
}

void FakeBackend::set_config_dir_hook(std::function<void()> hook) {
  Lock lock(mutex_);
  config_dir_hook_ = std::move(hook);
}

// An empty subject makes the operation fail for every subject. The failure stays in force until
// clear_failure is called.
void FakeBackend::inject_failure(std::string operation, std::string subject) {
  Lock lock(mutex_);
  failures_.emplace(std::move(operation), std::move(subject));
}

// The pair must match the injected one: clearing "hide" for "main" does not lift a failure set for
// "hide" with an empty subject.
void FakeBackend::clear_failure(std::string operation, std::string subject) {
  Lock lock(mutex_);
  failures_.erase({std::move(operation), std::move(subject)});
}

// --- Observation -------------------------------------------------------------------

std::vector<Operation> FakeBackend::operations() const {
  Lock lock(mutex_);
  return operations_;
}

// With no names given, the whole log is returned. The order is that of the calls.
std::vector<std::string> FakeBackend::log(std::set<std::string, std::less<>> names) const {
  Lock lock(mutex_);
  std::vector<std::string> texts;
  for (const auto& operation : operations_) {
    if (names.empty() || names.contains(operation.name)) texts.push_back(operation.text());
  }
  return texts;
}

void FakeBackend::clear_log() {
  Lock lock(mutex_);
  operations_.clear();
}

// Returns a copy, so a test can look at it while the main thread goes on changing the window.
std::optional<WindowState> FakeBackend::window(std::string_view label) const {
  Lock lock(mutex_);
  for (const auto& [name, state] : windows_) {
    if (name == label) return state;
  }
  return std::nullopt;
}

std::optional<shell::TrayOptions> FakeBackend::tray(std::string_view id) const {
  Lock lock(mutex_);
  const auto found = trays_.find(id);
  if (found == trays_.end()) return std::nullopt;
  return found->second;
}

std::optional<shell::DockPresence> FakeBackend::dock_presence() const {
  Lock lock(mutex_);
  return dock_presence_;
}

std::vector<RunEventRecord> FakeBackend::run_events() const {
  Lock lock(mutex_);
  return run_events_;
}

std::optional<shell::Config> FakeBackend::config() const {
  Lock lock(mutex_);
  return config_;
}

std::optional<Status> FakeBackend::setup_result() const {
  Lock lock(mutex_);
  return setup_result_;
}

// --- The loop ----------------------------------------------------------------------

void FakeBackend::wait_until_started() const {
  // Returns after a failed start too, as run() stores the result either way; setup_result() tells
  // which it was. Tasks queued during the start may not have run yet.
  Lock lock(mutex_);
  changed_.wait(lock, [&] { return setup_result_.has_value() || loop_ended_; });
}

bool FakeBackend::loop_running() const {
  Lock lock(mutex_);
  return loop_running_;
}

// The loop ends after the task it is running. Tasks still in the queue are dropped, not run.
void FakeBackend::stop_loop() {
  Lock lock(mutex_);
  stop_requested_ = true;
  changed_.notify_all();
}

// Runs the queue on the calling thread, for tests without a loop. Tasks queued by the tasks
// themselves run too, and all of them are counted.
std::size_t FakeBackend::drain_tasks() {
  std::size_t ran = 0;
  for (;;) {
    std::function<void()> task;
    {
      Lock lock(mutex_);
      // Tasks left when a loop has ended may refer to callers that are gone.
      if (tasks_.empty() || loop_ended_) return ran;
      task = std::move(tasks_.front());
      tasks_.pop_front();
      // Without a loop the caller plays the main thread, so the task and the log entries it causes
      // count as being on it.
      if (!loop_running_) main_thread_ = std::this_thread::get_id();
    }
    task();
    ++ran;
  }
}

// Reads main_thread_ without locking, so the caller must hold the mutex.
bool FakeBackend::on_main_thread_now() const {
  return main_thread_ && *main_thread_ == std::this_thread::get_id();
}

void FakeBackend::set_post_hook(std::function<void()> hook) {
  Lock lock(mutex_);
  post_hook_ = std::move(hook);
}

// Moves the fake clock and runs each tick at its own time, earliest first. A 500 ms timer added at
// 0 ticks at 500 and 1000 during advance(1200); the clock then stands at 1200 and the next tick is
// due at 1500. Periods must be above zero, or the loop would not end.
void FakeBackend::advance(std::chrono::milliseconds span) {
  std::chrono::milliseconds until{0};
  {
    Lock lock(mutex_);
    until = now_ + span;
  }
  for (;;) {
    shell::TimerTick tick;
    std::optional<shell::App> self;
    {
      Lock lock(mutex_);
      auto next = std::ranges::min_element(timers_, {}, &Timer::due);
      // A timer due exactly at the end of the span still ticks.
      if (next == timers_.end() || next->due > until) break;
      now_ = next->due;
      // The next due time is set and the tick copied before the lock is released, because the tick
      // may remove its own timer and leave `next` dangling.
      next->due += next->period;
      tick = next->tick;
      self = self_;
    }
    if (self) on_main_thread([&] { tick(*self); });
  }
  Lock lock(mutex_);
  // Covers the rest of the span after the last tick, or all of it when no timer was due.
  now_ = until;
}

// The first tick comes one full period from now on the fake clock. Ids count up and are not used
// again after a removal. The result of record() is ignored, so an injected failure has no effect
// here.
shell::TimerId FakeBackend::add_timer(std::chrono::milliseconds period, shell::TimerTick tick) {
  Lock lock(mutex_);
  record(lock, "add_timer", "", std::to_string(period.count()));
  const shell::TimerId id{++timers_added_};
  timers_.push_back(Timer{id, period, now_ + period, std::move(tick)});
  return id;
}

void FakeBackend::remove_timer(shell::TimerId timer) {
  shell::TimerTick removed;  // destroyed outside the lock, as it may hold the program's state
  Lock lock(mutex_);
  record(lock, "remove_timer", "", std::to_string(static_cast<std::uint64_t>(timer)));
  const auto found = std::ranges::find(timers_, timer, &Timer::id);
  // GLib complains about an unknown source; so does the fake, louder.
  if (found == timers_.end()) throw std::logic_error("remove_timer: no such timer");
  // Moved out first, so that erasing the entry does not destroy what the tick holds while the
  // mutex is locked.
  removed = std::move(found->tick);
  timers_.erase(found);
}

std::size_t FakeBackend::timer_count() const {
  Lock lock(mutex_);
  return timers_.size();
}

// The hook runs before the task is in the queue and without the lock, so a test can make something
// happen just ahead of the queueing.
void FakeBackend::post(std::function<void()> task) {
  std::function<void()> hook;
  {
    Lock lock(mutex_);
    hook = post_hook_;
  }
  if (hook) hook();
  Lock lock(mutex_);
  tasks_.push_back(std::move(task));
  changed_.notify_all();
}

// Runs `work` and returns when it is done. On the main thread, or with no loop, it runs at once:
// waiting there for the queue would block the very thread that has to empty it. From other threads
// it is queued and waited for.
void FakeBackend::on_main_thread(const std::function<void()>& work) {
  {
    Lock lock(mutex_);
    if (!loop_running_ || on_main_thread_now()) {
      // No loop: the calling thread plays the main thread.
      if (!loop_running_) main_thread_ = std::this_thread::get_id();
      lock.unlock();
      work();
      return;
    }
  }
  // Shared with the queued tasks, because this call can return at the end of the loop while they
  // still exist.
  auto done = std::make_shared<bool>(false);
  post([this, work, done] {
    work();
    // Queued behind whatever `work` posted, so those tasks have run when this one does.
    post([this, done] {
      Lock lock(mutex_);
      *done = true;
      changed_.notify_all();
    });
  });
  Lock lock(mutex_);
  // When the loop ends first, `work` may not have run at all. Callers therefore start from a
  // result that also fits that case.
  changed_.wait(lock, [&] { return *done || loop_ended_; });
}

void FakeBackend::report_tray_unseen() {
  deliver_run_event({.kind = shell::RunEvent::Kind::tray_unseen});
}

void FakeBackend::report_replaced_on_disk(std::string reason) {
  deliver_run_event({.kind = shell::RunEvent::Kind::replaced_on_disk, .reason = std::move(reason)});
}

void FakeBackend::deliver_run_event(shell::RunEvent event) {
  shell::RunEventHandler on_run_event;
  std::optional<shell::App> self;
  {
    Lock lock(mutex_);
    on_run_event = on_run_event_;
    self = self_;
  }
  if (on_run_event && self) on_run_event(*self, event);
  Lock lock(mutex_);
  run_events_.push_back({event.kind, std::nullopt, false});
}

// Works in two steps: the program is first asked and may hold the exit back, and only if it does
// not is it told of the exit and the loop made to end. No code means that the last window has
// gone; the exit code is then 0.
void FakeBackend::handle_exit_request(std::optional<int> code) {
  shell::RunEventHandler on_run_event;
  std::optional<shell::App> self;
  {
    Lock lock(mutex_);
    on_run_event = on_run_event_;
    self = self_;
  }
  shell::RunEvent event{.kind = shell::RunEvent::Kind::exit_requested, .exit_code = code};
  if (on_run_event && self) on_run_event(*self, event);
  {
    Lock lock(mutex_);
    // Recorded after the handler has returned, when `exit_prevented` has its final value.
    run_events_.push_back({shell::RunEvent::Kind::exit_requested, code, event.exit_prevented});
  }
  if (event.exit_prevented) return;
  shell::RunEvent exit{.kind = shell::RunEvent::Kind::exit, .exit_code = code};
  if (on_run_event && self) on_run_event(*self, exit);
  Lock lock(mutex_);
  run_events_.push_back({shell::RunEvent::Kind::exit, code, false});
  exit_code_ = code.value_or(0);
  changed_.notify_all();
}

// Takes over the calling thread as the main thread until the program ends. Returns 1 when a window
// or the setup hook fails, otherwise the exit code, or 0 after stop_loop(). build() must come
// first, or there are no windows to create and no hook to run.
int FakeBackend::run(const shell::App& self, shell::RunEventHandler on_run_event) {
  std::vector<shell::DeclaredWindow> declared;
  shell::SetupHook setup;
  {
    Lock lock(mutex_);
    // Set before windows and the setup hook, so that on_main_thread() calls made during the start
    // run at once instead of waiting for a loop that is not yet turning.
    main_thread_ = std::this_thread::get_id();
    self_ = self;
    on_run_event_ = std::move(on_run_event);
    loop_running_ = true;
    if (config_) declared = config_->windows;
    setup = hooks_.setup;
  }

  Status started;
  // The first window that cannot be created ends the start: later windows are not tried and the
  // setup hook is skipped.
  for (auto& window : declared) {
    if (!window.create_at_start) continue;
    if (auto created = create_window(std::move(window.options)); !created) {
      started = created;
      break;
    }
  }
  if (started && setup) {
    shell::App app = self;
    started = setup(app);
  }
  {
    Lock lock(mutex_);
    // Stored together with the end of the loop under one lock, so that a waiting thread never sees
    // a failed start with the loop still marked as running.
    setup_result_ = started;
    if (!started) {
      loop_running_ = false;
      loop_ended_ = true;
    }
    changed_.notify_all();
  }
  if (!started) {
    end_of_program();
    return 1;  // the shell's failure path
  }

  for (;;) {
    std::function<void()> task;
    {
      Lock lock(mutex_);
      changed_.wait(lock, [&] { return !tasks_.empty() || stop_requested_ || exit_code_; });
      // Looked at before the queue, so tasks that remain once an exit code is set are not run.
      // Past this line the queue cannot be empty, as the wait has just made sure.
      if (stop_requested_ || exit_code_) break;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
  {
    Lock lock(mutex_);
    // Wakes the threads blocked in on_main_thread(), whose tasks will no longer run.
    loop_running_ = false;
    loop_ended_ = true;
    changed_.notify_all();
  }
  end_of_program();
  Lock lock(mutex_);
  return exit_code_.value_or(0);
}

// Later calls still work but reach no program: call() answers with an error and window events find
// no handler.
void FakeBackend::end_of_program() {
  // The program is gone: its handlers and timers refer to its state, and the handle to this
  // backend would keep the backend alive for ever.
  std::optional<shell::App> self;
  shell::Hooks hooks;
  std::map<std::string, std::vector<shell::WindowEventHandler>, std::less<>> handlers;
  std::vector<Timer> timers;
  std::deque<std::function<void()>> tasks;
  {
    Lock lock(mutex_);
    self.swap(self_);
    hooks = std::exchange(hooks_, {});
    handlers.swap(window_handlers_);
    timers.swap(timers_);
    tasks.swap(tasks_);
    // The windows themselves stay, so that a test can still read their last state; only these
    // three options are emptied.
    for (auto& [label, state] : windows_) {
      state.options.navigation_rule = {};
      state.options.open_request_handler = {};
      state.options.unreachable_page = {};
    }
  }
  // Destroyed here, outside the lock.
}

// --- The user's and the pages' part ------------------------------------------------

shell::WindowEvent FakeBackend::fire_window_event(std::string_view label,
                                                  shell::WindowEvent event) {
  const std::string name(label);
  // The handlers share one event, so the caller gets back what they set on it. They run from a
  // copy of the list, in the order of registration, and one that holds a close back does not stop
  // the next.
  on_main_thread([&] {
    std::vector<shell::WindowEventHandler> handlers;
    std::optional<shell::App> self;
    {
      Lock lock(mutex_);
      if (const auto found = window_handlers_.find(name); found != window_handlers_.end()) {
        handlers = found->second;
      }
      self = self_;
    }
    const shell::Window window(shared_from_this(), name);
    for (auto& handler : handlers)
      if (self) handler(*self, window, event);
    if (event.kind != shell::WindowEventKind::close_requested || event.close_prevented) return;
    bool last_window = false;
    {
      Lock lock(mutex_);
      // Reached only for a close that nobody held back. The handlers go with the window, so a new
      // window of the same label starts without them.
      std::erase_if(windows_, [&](const auto& entry) { return entry.first == name; });
      window_handlers_.erase(name);
      last_window = windows_.empty();
    }
    // A shell ends the app when its last window is gone, unless that is held back.
    if (last_window) handle_exit_request(std::nullopt);
  });
  return event;
}

// Does nothing when no menu handler is set, as after the end of the program. The id is not checked
// against a menu.
void FakeBackend::fire_menu_event(std::string_view id) {
  on_main_thread([&] {
    shell::MenuEventHandler handler;
    {
      Lock lock(mutex_);
      handler = hooks_.on_menu_event;
    }
    if (handler) handler(shell::App(shared_from_this()), shell::MenuEvent{std::string(id)});
  });
}

Result<nlohmann::json> FakeBackend::call(std::string_view label, std::string name,
                                         nlohmann::json args, bool local_page) {
  return call_with_text(label, std::move(name), args.dump(), local_page);
}

// Takes the arguments as raw text, so a test can also send what is not valid JSON. `close_setup`
// with `{}` becomes {"command":"close_setup","args":{}}; the name is quoted and escaped, the
// arguments are not touched.
Result<nlohmann::json> FakeBackend::call_with_text(std::string_view label, std::string name,
                                                   std::string_view args, bool local_page) {
  // Stands when the handler does not answer, or when the loop ends before the call gets its turn.
  Result<nlohmann::json> result = std::unexpected(Error{"the call was not answered"});
  on_main_thread([&] {
    shell::Config config;
    shell::CommandHandler handler;
    std::optional<shell::App> self;
    {
      Lock lock(mutex_);
      if (!find_window(lock, label) || !self_) {
        result = std::unexpected(Error{"no window labelled " + std::string(label)});
        return;
      }
      if (config_) config = *config_;
      handler = hooks_.invoke_handler;
      self = self_;
    }
    // As the page's own world sends it: the command name and the arguments as one JSON text,
    // the arguments exactly as the page wrote them.
    const std::string text =
        R"({"command":)" + nlohmann::json(name).dump() + R"(,"args":)" + std::string(args) + "}";
    const shell::CallSite site{
        .app = *self,
        .config = config,
        .handler = handler,
        .caller = {.window_label = std::string(label),
                   .local_page = local_page,
                   .origin = local_page ? "quillora://localhost" : "https://app.quillora.app"},
        .window = shell::Window(shared_from_this(), std::string(label)),
    };
    // The answer is written to a local of this method, so it must come before on_main_thread()
    // returns. While the loop runs, an answer from a task that the handler posts is still in time.
    shell::dispatch_page_call(site, text, shell::Responder([&](Result<nlohmann::json> value) {
                                result = std::move(value);
                              }));
  });
  return result;
}

// Returns true when the program held the exit back, and false when it let it through or the loop
// had already ended.
bool FakeBackend::request_exit(std::optional<int> code) {
  bool prevented = false;
  on_main_thread([&] {
    const std::size_t before = run_events().size();
    handle_exit_request(code);
    const auto events = run_events();
    // With two events recorded before, the request is at index 2, and the `exit` event of a
    // request let through follows at 3. The size is checked because nothing is added when the work
    // did not run.
    prevented = events.size() > before && events[before].prevented;
  });
  return prevented;
}

// The state changes before the events are fired, so a handler that asks for the geometry gets the
// new one. Both events are sent, whichever part has changed.
void FakeBackend::set_geometry(std::string_view label, shell::Geometry geometry) {
  on_main_thread([&] {
    Lock lock(mutex_);
    if (auto* state = find_window(lock, label)) state->geometry = geometry;
  });
  fire_window_event(label, shell::WindowEvent{.kind = shell::WindowEventKind::moved});
  fire_window_event(label, shell::WindowEvent{.kind = shell::WindowEventKind::resized});
}

// Sends no event and leaves `visible` alone, so a minimised window still counts as visible.
void FakeBackend::minimize(std::string_view label) {
  on_main_thread([&] {
    Lock lock(mutex_);
    if (auto* state = find_window(lock, label)) state->minimized = true;
  });
}

// --- shell::Backend ----------------------------------------------------------------

bool FakeBackend::record(const Lock&, std::string name, std::string subject, std::string value) {
  // Looked up before the strings are moved into the log. A failure for "hide" and "main" does not
  // touch "hide" for "setup"; one with an empty subject hits both.
  const bool fails = failures_.contains({name, subject}) || failures_.contains({name, ""});
  operations_.push_back(Operation{.name = std::move(name),
                                  .subject = std::move(subject),
                                  .value = std::move(value),
                                  .on_main_thread = on_main_thread_now()});
  // The entry is in the log even when the call is to fail. Acting on the result is left to the
  // caller.
  return fails;
}

// The lock parameter shows that the caller holds the mutex. The pointer is good only while it is
// held and no window is added or removed.
WindowState* FakeBackend::find_window(const Lock&, std::string_view label) {
  for (auto& [name, state] : windows_) {
    if (name == label) return &state;
  }
  return nullptr;
}

// When it fails, neither the configuration nor the hooks are kept.
Status FakeBackend::build(shell::Config config, shell::Hooks hooks) {
  Lock lock(mutex_);
  if (record(lock, "build")) return quillora::fail("the shell could not be built");
  config_ = std::move(config);
  hooks_ = std::move(hooks);
  return {};
}

// An injected failure comes before the check for a label already in use. No `shown` event is sent,
// even for a window created visible.
Status FakeBackend::create_window(shell::WindowOptions options) {
  Lock lock(mutex_);
  if (record(lock, "create_window", options.label)) {
    return quillora::fail("window " + options.label + " could not be created");
  }
  if (find_window(lock, options.label))
    return quillora::fail("a window " + options.label + " exists");
  WindowState state;
  state.visible = options.visible;
  state.placement = options.placement;
  state.options = std::move(options);
  // The label is copied into the entry before the state is moved, as a pair builds its first
  // member first.
  windows_.emplace_back(state.options.label, std::move(state));
  return {};
}

// Not recorded, so asking leaves the log as it was.
bool FakeBackend::has_window(std::string_view label) {
  Lock lock(mutex_);
  return find_window(lock, label) != nullptr;
}

std::vector<std::string> FakeBackend::window_labels() {
  Lock lock(mutex_);
  std::vector<std::string> labels;
  for (const auto& entry : windows_)
    labels.push_back(entry.first);
  return labels;
}

// Restores, shows and focuses the window in one step. A failure returns before any of this is
// changed.
Status FakeBackend::bring_forward(std::string_view label) {
  {
    Lock lock(mutex_);
    if (record(lock, "bring_forward", std::string(label)))
      return quillora::fail("bring forward failed");
    auto* state = find_window(lock, label);
    if (!state) return quillora::fail("no such window");
    state->minimized = false;
    // Taken from every window first, so that one at most has the focus.
    for (auto& entry : windows_)
      entry.second.focused = false;
    state->focused = true;
    // The old value decides: a window that was already visible sends no `shown` event.
    if (std::exchange(state->visible, true)) return {};
  }
  post_window_event(label, shell::WindowEventKind::shown);
  return {};
}

// A hidden window loses the focus as well. Hiding it again succeeds without a second `hidden`
// event.
Status FakeBackend::hide(std::string_view label) {
  {
    Lock lock(mutex_);
    if (record(lock, "hide", std::string(label))) return quillora::fail("hide failed");
    auto* state = find_window(lock, label);
    if (!state) return quillora::fail("no such window");
    state->focused = false;
    if (!std::exchange(state->visible, false)) return {};
  }
  post_window_event(label, shell::WindowEventKind::hidden);
  return {};
}

// The label is copied into the task, since the caller's text may be gone by the time the task
// runs.
void FakeBackend::post_window_event(std::string_view label, shell::WindowEventKind kind) {
  // Delivered from the loop, after the call that caused it has returned.
  post([this, name = std::string(label), kind] {
    fire_window_event(name, shell::WindowEvent{.kind = kind});
  });
}

Result<std::string> FakeBackend::window_title(std::string_view label) {
  Lock lock(mutex_);
  if (record(lock, "window_title", std::string(label))) return quillora::fail("title failed");
  const WindowState* state = find_window(lock, label);
  if (!state) return quillora::fail("no window labelled " + std::string(label));
  return state->options.title;
}

// Gives the size from the window's options. What set_geometry() stored is seen only through
// geometry().
Result<shell::Size> FakeBackend::inner_size(std::string_view label) {
  Lock lock(mutex_);
  if (record(lock, "inner_size", std::string(label))) return quillora::fail("size failed");
  const WindowState* state = find_window(lock, label);
  if (!state) return quillora::fail("no window labelled " + std::string(label));
  return state->options.inner_size.value_or(shell::Size{});
}

// Only asks for the close. The window goes later, in fire_window_event(), and only if no handler
// holds it back; an unknown label is not reported.
Status FakeBackend::close(std::string_view label) {
  {
    Lock lock(mutex_);
    if (record(lock, "close", std::string(label))) return quillora::fail("close failed");
  }
  post_window_event(label, shell::WindowEventKind::close_requested);
  return {};
}

Result<shell::Geometry> FakeBackend::geometry(std::string_view label) {
  Lock lock(mutex_);
  if (record(lock, "geometry", std::string(label))) return quillora::fail("geometry failed");
  const auto* state = find_window(lock, label);
  if (!state) return quillora::fail("no such window");
  // A geometry set by the test wins over the one from the window's options.
  if (state->geometry) return *state->geometry;
  return shell::Geometry{.inner_size = state->options.inner_size.value_or(shell::Size{}),
                         .position = state->options.position,
                         .maximized = state->options.maximized};
}

// An unknown window is an error, not false, so the caller can tell the two apart.
Result<bool> FakeBackend::is_visible(std::string_view label) {
  Lock lock(mutex_);
  if (record(lock, "is_visible", std::string(label))) return quillora::fail("visibility unknown");
  const auto* state = find_window(lock, label);
  if (!state) return quillora::fail("no such window");
  return state->visible;
}

// The window need not exist yet. Handlers for one label add up; a new one does not replace the
// others.
void FakeBackend::on_window_event(std::string_view label, shell::WindowEventHandler handler) {
  Lock lock(mutex_);
  record(lock, "on_window_event", std::string(label));
  window_handlers_[std::string(label)].push_back(std::move(handler));
}

// Setting the same placement again is logged again, which lets tests see that the overlay was
// reapplied.
Status FakeBackend::set_placement(std::string_view label, shell::Placement placement) {
  Lock lock(mutex_);
  const char* name = placement == shell::Placement::overlay ? "overlay" : "ordinary";
  if (record(lock, "set_placement", std::string(label), name))
    return quillora::fail("placement failed");
  auto* state = find_window(lock, label);
  if (state == nullptr) return quillora::fail("no such window");
  state->placement = placement;
  return {};
}

// On failure the last policy that was set stays in place.
Status FakeBackend::set_dock_presence(shell::DockPresence policy) {
  Lock lock(mutex_);
  if (record(lock, "set_dock_presence", "", policy_name(policy))) {
    return quillora::fail("activation policy failed");
  }
  dock_presence_ = policy;
  return {};
}

Status FakeBackend::notify(const shell::Notification& notification) {
  Lock lock(mutex_);
  std::string value = notification.title + " | " + notification.body;
  for (const shell::NoticeButton& button : notification.buttons)
    value += " | [" + button.label + " -> " + button.action + "]";
  if (record(lock, "notify", notification.id, value)) return quillora::fail("notification failed");
  return {};
}

// Always queues, even when called on the main thread, so the task does not run inside this call.
// The lock is released first because post() takes it itself.
Status FakeBackend::run_on_main_thread(std::function<void()> task) {
  {
    Lock lock(mutex_);
    if (record(lock, "run_on_main_thread")) return quillora::fail("the main thread takes no tasks");
  }
  post(std::move(task));
  return {};
}

bool FakeBackend::on_main_thread() {
  Lock lock(mutex_);
  return on_main_thread_now();
}

// The address goes into the log entry's value, which is where opened() finds it; clear_log()
// therefore empties opened() too.
void FakeBackend::open_with_system(std::string uri) {
  Lock lock(mutex_);
  record(lock, "open_with_system", "", std::move(uri));
}

std::vector<std::string> FakeBackend::opened() const {
  std::vector<std::string> addresses;
  for (const auto& operation : operations())
    if (operation.name == "open_with_system") addresses.push_back(operation.value);
  return addresses;
}

bool FakeBackend::navigate(std::string_view label, std::string_view address,
                           NavigationSource source) {
  bool stays = false;
  on_main_thread([&] {
    shell::WindowOptions options;
    std::optional<shell::App> self;
    {
      Lock lock(mutex_);
      const auto* state = find_window(lock, label);
      if (state == nullptr) return;
      options = state->options;
      self = self_;
    }
    auto target = url::parse(address);
    if (!target) return;
    stays = !options.navigation_rule ||
            options.navigation_rule(shell::Navigation{.target = *target,
                                                      .local_page = source.local_page,
                                                      .kind = source.kind,
                                                      .from = {},
                                                      .inherited_origin = {}}) !=
                shell::NavigationVerdict::leave;
    if (!stays && options.open_request_handler && self)
      options.open_request_handler(
          *self, shell::OpenRequest{.target = *target, .user_gesture = source.user_gesture});
  });
  return stays;
}

// The request is queued, so the caller finishes its own work before the program is asked to exit.
// With no loop running it waits for drain_tasks().
void FakeBackend::exit(int code) {
  {
    Lock lock(mutex_);
    record(lock, "exit", "", std::to_string(code));
  }
  post([this, code] { handle_exit_request(code); });
}

Status FakeBackend::show_window_notice(shell::WindowNotice notice) {
  Lock lock(mutex_);
  if (record(lock, "show_window_notice", notice.button.action,
             notice.text + " | " + notice.button.label + " | " + notice.page_text))
    return quillora::fail("the notice cannot be shown");
  return {};
}

Status FakeBackend::restart(std::vector<std::string> arguments) {
  std::string joined;
  for (const std::string& argument : arguments)
    joined += (joined.empty() ? "" : " ") + argument;
  Lock lock(mutex_);
  if (record(lock, "restart", "", joined)) return quillora::fail("cannot restart");
  return {};
}

Result<std::filesystem::path> FakeBackend::app_config_dir() {
  std::function<void()> hook;
  {
    Lock lock(mutex_);
    hook = config_dir_hook_;
  }
  // Runs on each call, ahead of the log entry and without the lock, so it may use the backend
  // itself.
  if (hook) hook();
  Lock lock(mutex_);
  // record() stands first so that the call is logged in every case. A directory that was not set
  // counts as a failure.
  if (record(lock, "app_config_dir") || config_dir_.empty()) {
    return quillora::fail("no configuration directory");
  }
  return config_dir_;
}

std::optional<shell::Image> FakeBackend::default_window_icon() {
  Lock lock(mutex_);
  if (record(lock, "default_window_icon") || !config_) return std::nullopt;
  return config_->default_window_icon;
}

Result<shell::Menu> FakeBackend::create_menu(std::vector<shell::MenuItem> items) {
  Lock lock(mutex_);
  if (record(lock, "create_menu", "", menu_ids(items)))
    return quillora::fail("the menu could not be made");
  return shell::Menu{std::move(items), {}};
}

// An id can be used once; a second tray item with the same id is refused and the first stays as it
// is.
Status FakeBackend::create_tray(shell::TrayOptions options) {
  Lock lock(mutex_);
  if (record(lock, "create_tray", options.id))
    return quillora::fail("the tray item could not be made");
  if (trays_.contains(options.id)) return quillora::fail("a tray item " + options.id + " exists");
  std::string id = options.id;
  trays_.emplace(std::move(id), std::move(options));
  return {};
}

bool FakeBackend::has_tray(std::string_view id) {
  Lock lock(mutex_);
  return trays_.contains(id);
}

// Title, tooltip and badge are replaced each time, but the menu only when the content brings one.
// An unknown id is logged before the call fails.
Status FakeBackend::present_tray(std::string_view id, shell::TrayContent content) {
  Lock lock(mutex_);
  // Built before the content is moved from below. Title "A", tooltip "B" and no menu are logged as
  // "A | B | (menu kept)".
  const std::string menu = content.menu ? menu_ids(content.menu->items) : "(menu kept)";
  if (record(lock, "present_tray", std::string(id),
             content.title + " | " + content.tooltip + " | " + menu))
    return quillora::fail("the tray item could not be updated");
  const auto found = trays_.find(id);
  if (found == trays_.end()) return quillora::fail("no such tray item");
  found->second.title = std::move(content.title);
  found->second.tooltip = std::move(content.tooltip);
  found->second.badge = std::move(content.badge);
  if (content.menu) found->second.menu = *std::move(content.menu);
  return {};
}

}  // namespace quillora::fake
