#include "shell/gtk/engine/engine_watch.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "upgrade/own_program.h"

namespace quillora::shell::gtk {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The engine's libraries, by the names the loader gives them.
constexpr std::string_view webkit_library = "libwebkit2gtk-4.1.so";
constexpr std::string_view javascript_library = "libjavascriptcoregtk-4.1.so";
// Its helpers, beside the library in a folder of its own, as WebKitGTK installs them.
constexpr std::string_view helper_folder = "webkit2gtk-4.1";
constexpr const char* helper_names[] = {"WebKitWebProcess", "WebKitNetworkProcess"};

std::vector<upgrade::MappedFile> mapped_now() {
  std::ifstream in("/proc/self/maps");
  std::stringstream text;
  text << in.rdbuf();
  return upgrade::mapped_files(text.str());
}

std::optional<upgrade::FileStatus> look_up(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return upgrade::FileStatus{
      .id = {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)},
      .executable = S_ISREG(status.st_mode) && ::access(path.c_str(), X_OK) == 0};
}

// Where the mark goes, for the signal handler, which can reach nothing else; set once, on
// the main thread, before the handler is installed.
char end_mark_path[PATH_MAX] = {};

// The engine's fatal error (g_error) raises SIGTRAP. The handler leaves the mark with
// calls that are safe in a handler, then lets the signal end the process as before.
void leave_end_mark(int signal) {
  const int file = ::open(end_mark_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (file >= 0) ::close(file);
  ::raise(signal);  // SA_RESETHAND: the default action now
}

void mark_the_engines_end(const fs::path& mark) {
  const std::string path = mark.string();
  if (path.size() >= sizeof end_mark_path) return;
  path.copy(end_mark_path, path.size());
  end_mark_path[path.size()] = 0;
  struct sigaction action {};
  action.sa_handler = leave_end_mark;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGTRAP, &action, nullptr);
}

}  // namespace

EngineWatch::EngineWatch(fs::path end_mark, std::function<void(const std::string& reason)> replaced)
    : replaced_(std::move(replaced)), program_path_(upgrade::own_program_path()) {
  std::error_code error;
  if (fs::exists(end_mark, error)) {
    // Gone now, so that the start after this one tries again.
    fs::remove(end_mark, error);
    engine_replaced_ = true;
    tell("the web engine ended the app the last time it started a page");
  }
  fs::create_directories(end_mark.parent_path(), error);
  fs::permissions(end_mark.parent_path(), fs::perms::owner_all, error);
  mark_the_engines_end(end_mark);
  std::vector<std::string> watched = {program_path_};
  for (const upgrade::MappedFile& file : mapped_now()) {
    const std::string name = fs::path(file.path).filename().string();
    if (!name.starts_with(webkit_library) && !name.starts_with(javascript_library)) continue;
    watched.push_back(file.path);
    if (!name.starts_with(webkit_library) || !helpers_.empty()) continue;
    for (const char* helper : helper_names) {
      const std::string path =
          (fs::path(file.path).parent_path() / helper_folder / helper).string();
      if (const auto status = look_up(path)) {
        helpers_.push_back({path, status->id});
        watched.push_back(path);
      }
    }
  }
  // Renames over these names (how packages are unpacked) wake the check; a helper bound
  // over by a mount is caught when a web process is next due.
  for (const std::string& path : watched) {
    GObjectPtr<GFile> file = adopt(g_file_new_for_path(path.c_str()));
    GFileMonitor* monitor =
        g_file_monitor_file(file.get(), G_FILE_MONITOR_WATCH_MOVES, nullptr, nullptr);
    if (monitor == nullptr) continue;
    connect_signal(monitor, "changed", on_changed, this);
    monitors_.push_back(adopt(monitor));
  }
}

EngineWatch::~EngineWatch() {
  for (const auto& monitor : monitors_) {
    g_signal_handlers_disconnect_by_data(monitor.get(), this);
    g_file_monitor_cancel(monitor.get());
  }
}

bool EngineWatch::may_start_web_process() {
  if (!engine_replaced_) check();
  return !engine_replaced_;
}

void EngineWatch::check() {
  const std::vector<upgrade::MappedFile> mapped = mapped_now();
  std::optional<std::string> reason =
      upgrade::replaced_mapping(mapped, {webkit_library, javascript_library}, look_up);
  for (const Helper& helper : helpers_) {
    if (reason) break;
    reason = upgrade::replaced_program(helper.path, helper.at_start, look_up);
  }
  if (reason) engine_replaced_ = true;
  if (!reason) reason = upgrade::replaced_mapping(mapped, {program_path_}, look_up);
  if (reason) tell(*reason);
}

void EngineWatch::tell(std::string reason) {
  if (told_) return;
  told_ = true;
  // From the main loop: a caller in the middle of starting a page hears of it after.
  tell_.when_free([this, reason = std::move(reason)] { replaced_(reason); }, G_PRIORITY_DEFAULT);
}

void EngineWatch::on_changed(GFileMonitor*, GFile*, GFile*, GFileMonitorEvent, gpointer self) {
  auto& watch = *static_cast<EngineWatch*>(self);
  watch.settle_.after(2s, [&watch] { watch.check(); });
}

}  // namespace quillora::shell::gtk
