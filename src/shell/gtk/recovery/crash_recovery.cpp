#include "shell/gtk/recovery/crash_recovery.h"

#include <string>
#include <utility>

#include "base/report.h"

namespace quillora::shell::gtk {
namespace {

const char* what_happened(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
      return "crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return "ran out of memory";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
      return "was ended";
  }
  return "ended";
}

std::string whole_seconds(std::chrono::milliseconds delay) {
  return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(delay).count());
}

}  // namespace

CrashRecovery::CrashRecovery(WebKitWebView* view, std::string label, UnreachablePage crash_page,
                             std::string start_uri, std::string program_name,
                             CrashRecoveryWindow window)
    : window_(std::move(window)),
      view_(retain(view)),
      label_(std::move(label)),
      crash_page_(std::move(crash_page)),
      start_uri_(std::move(start_uri)),
      program_name_(std::move(program_name)) {
  connect_signal(view, "web-process-terminated", on_terminated, this);
}

CrashRecovery::~CrashRecovery() {
  g_signal_handlers_disconnect_by_data(view_.get(), this);
}

std::string CrashRecovery::page_uri() const {
  const char* uri = webkit_web_view_get_uri(view_.get());
  return uri != nullptr && *uri != 0 ? uri : start_uri_;
}

void CrashRecovery::terminated(WebKitWebProcessTerminationReason reason) {
  // A view that shares the process but has not asked for its page (a window not shown
  // yet) has nothing to bring back: its page loads when the window is first shown.
  if (!window_.page_asked_for()) return;
  // Another engine on disk: a web process started now could end this process.
  if (!window_.may_start_web_process()) {
    report(program_name_, "the web process of `" + label_ + "` " + what_happened(reason) +
                              "; its page waits for a restart, as the web engine was replaced");
    window_.hold_page();
    return;
  }
  const CrashResponse response = history_.crashed(CrashHistory::Clock::now());
  if (response.kind == CrashResponse::Kind::reload) {
    report(program_name_, "the web process of `" + label_ + "` " + what_happened(reason) +
                              "; its page reloads in " + whole_seconds(response.delay) + " s");
    reload_after(response.delay);
    return;
  }
  reload_.cancel();
  if (!crash_page_) {
    report(program_name_, "the web process of `" + label_ + "` " + what_happened(reason) +
                              " again; its page reloads in " +
                              whole_seconds(CrashHistory::longest_delay) + " s");
    reload_after(CrashHistory::longest_delay);
    return;
  }
  report(program_name_, "the web process of `" + label_ + "` " + what_happened(reason) +
                            " three times within a minute; the window waits for the user to "
                            "reload it");
  // At the page's address, as the unreachable page is: Back skips it, and the page's
  // permissions are the site's.
  const std::string uri = page_uri();
  const std::string page = crash_page_(LoadFailure::crashed);
  webkit_web_view_load_alternate_html(view_.get(), page.c_str(), uri.c_str(), uri.c_str());
}

void CrashRecovery::reload_after(std::chrono::milliseconds delay) {
  reload_.after(delay, [this] {
    if (!window_.may_start_web_process()) {
      window_.hold_page();
      return;
    }
    // A view whose process ended keeps its address; loading it starts a new process.
    const std::string uri = page_uri();
    webkit_web_view_load_uri(view_.get(), uri.c_str());
  });
}

void CrashRecovery::on_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                  gpointer self) {
  static_cast<CrashRecovery*>(self)->terminated(reason);
}

}  // namespace quillora::shell::gtk
