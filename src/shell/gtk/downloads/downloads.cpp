#include "shell/gtk/downloads/downloads.h"

#include <algorithm>
#include <utility>

#include "base/report.h"
#include "shell/gtk/downloads/download_name.h"

namespace quillora::shell::gtk {
namespace {

constexpr const char* page_key = "quillora-page-downloads";
// Enough of an address for a log line (a data: or blob: one may be long).
constexpr std::size_t logged_address = 160;

// What one view's page did that its downloads are judged by; lives as long as the view.
struct PageDownloads {
  std::string page_uri;
  std::function<bool()> at_home;
  GestureAllowance allowance;
  // What the view's navigations said of each address: the gesture, and whether a frame's
  // response it was.
  // Workaround: WebKitGTK 2.50's WebKitDownload names no frame and no gesture; no upstream
  // report found. Remove when it does (Cocoa's WKDownload has originatingFrame).
  std::shared_ptr<RecentNavigations> recent;  // may be null: see attach()
};

PageDownloads* page_of(gpointer view) {
  return view == nullptr ? nullptr
                         : static_cast<PageDownloads*>(g_object_get_data(G_OBJECT(view), page_key));
}

gboolean on_user_input(GtkWidget*, GdkEvent*, gpointer page) {
  static_cast<PageDownloads*>(page)->allowance.user_input();
  return FALSE;  // the page gets the event as ever
}

std::string logged(const char* uri) {
  std::string text = uri != nullptr ? uri : "no address";
  if (text.size() > logged_address) text = text.substr(0, logged_address) + "…";
  return text;
}

}  // namespace

Downloads::Downloads(GApplication* application, std::string icon_name, std::string program_name,
                     mode_t user_umask)
    : notices_(application, std::move(icon_name), program_name, user_umask),
      program_name_(program_name),
      user_umask_(user_umask),
      refusals_reported_(std::move(program_name)) {}

Downloads::~Downloads() {
  if (context_) g_signal_handlers_disconnect_by_data(context_.get(), this);
  // What is still running is stopped, and leaves no private folder behind.
  for (auto& [download, running] : running_) {
    g_signal_handlers_disconnect_by_data(download, this);
    if (!running.refused && !running.failed) webkit_download_cancel(download);
    clean_up(running);
  }
}

void Downloads::attach(WebKitWebContext* context) {
  context_ = retain(context);
  connect_signal(context, "download-started", on_started, this);
}

void Downloads::attach(WebKitWebView* view, const std::string& page_uri,
                       std::shared_ptr<RecentNavigations> recent, std::function<bool()> at_home) {
  auto* page = new PageDownloads{.page_uri = page_uri,
                                 .at_home = std::move(at_home),
                                 .allowance = {},
                                 .recent = std::move(recent)};
  g_object_set_data_full(G_OBJECT(view), page_key, page,
                         [](gpointer data) { delete static_cast<PageDownloads*>(data); });
  // The user's click or key in the page gives it back its download without a gesture.
  connect_signal(view, "button-press-event", on_user_input, page);
  connect_signal(view, "key-press-event", on_user_input, page);
}

void Downloads::on_started(WebKitWebContext*, WebKitDownload* download, gpointer self) {
  static_cast<Downloads*>(self)->start(download);
}

void Downloads::start(WebKitDownload* download) {
  const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
  PageDownloads* page = page_of(webkit_download_get_web_view(download));
  // A download that no window of ours started (the context's own API) has no site.
  // A page of another site the window visits (a sign-in) gets none, even of our own site.
  const auto refusal =
      page == nullptr ? std::optional(DownloadRefusal::other_site)
      : !page->at_home()
          ? std::optional(DownloadRefusal::visiting)
          : refuse_download(
                uri != nullptr ? uri : "", page->page_uri,
                page->recent ? page->recent->take(uri != nullptr ? uri : "") : RequestFacts{},
                admitted(), page->allowance);
  running_[download] = Running{.download = retain(download),
                               .name = {},
                               .target = std::nullopt,
                               .refused = refusal.has_value()};
  connect_signal(download, "failed", on_failed, this);
  connect_signal(download, "finished", on_finished, this);
  if (refusal) {
    refuse(download, *refusal, uri);
    return;
  }
  connect_signal(download, "decide-destination", on_decide_destination, this);
}

void Downloads::refuse(WebKitDownload* download, DownloadRefusal refusal, const char* uri) {
  // Its destination is never decided, so nothing is written even if the cancel takes a
  // moment to reach the network process.
  connect_signal(download, "decide-destination", on_refused_destination, this);
  webkit_download_cancel(download);
  const std::string why(describe(refusal));
  refusals_reported_(why, "cancelled a download " + why + " (" + logged(uri) +
                              "); further ones like it are cancelled too, unreported");
}

gboolean Downloads::on_refused_destination(WebKitDownload*, gchar*, gpointer) {
  return TRUE;  // handled: no destination, the download waits for its cancel
}

gboolean Downloads::on_decide_destination(WebKitDownload* download, gchar* suggested,
                                          gpointer self) {
  return static_cast<Downloads*>(self)->decide_destination(download, suggested);
}

bool Downloads::decide_destination(WebKitDownload* download, const char* suggested) {
  const auto found = running_.find(download);
  if (found == running_.end()) return true;
  Running& running = found->second;
  running.name = safe_download_name(suggested != nullptr ? suggested : "");
  const auto folder = download_folder(user_umask_);
  auto target = folder ? make_download_target(*folder, suggested != nullptr ? suggested : "")
                       : std::unexpected(folder.error());
  if (!target) {
    fail(running, target.error().message);
    webkit_download_cancel(download);
    return true;
  }
  running.target = std::move(*target);
  // The private folder is new and empty; should anything appear in it meanwhile, the
  // download fails rather than write over it.
  webkit_download_set_allow_overwrite(download, FALSE);
  webkit_download_set_destination(download, running.target->destination().c_str());
  return true;
}

void Downloads::on_failed(WebKitDownload* download, GError* error, gpointer self) {
  auto& downloads = *static_cast<Downloads*>(self);
  const auto found = downloads.running_.find(download);
  if (found == downloads.running_.end() || found->second.refused) return;
  downloads.fail(found->second, describe(error));
}

void Downloads::fail(Running& running, std::string_view reason) {
  if (std::exchange(running.failed, true)) return;
  clean_up(running);
  notices_.failed(running.name.empty() ? "A download" : running.name, reason);
}

void Downloads::on_finished(WebKitDownload* download, gpointer self) {
  static_cast<Downloads*>(self)->finish(download);
}

void Downloads::finish(WebKitDownload* download) {
  // "finished" follows "failed" too.
  const auto found = running_.find(download);
  if (found == running_.end()) return;
  Running& running = found->second;
  if (!running.refused && !running.failed) {
    if (!running.target) {
      fail(running, "it was never given a destination");
    } else if (auto placed = move_into_place(*running.target, user_umask_); placed) {
      clean_up(running);
      notices_.finished(*placed);
    } else {
      // The data stays in its private folder, for the user to rescue: only the move failed.
      report(program_name_, "a finished download stays at " +
                                running.target->destination().string() + ": " +
                                placed.error().message);
      notices_.failed(running.target->name, placed.error().message);
      running.target.reset();
    }
  }
  g_signal_handlers_disconnect_by_data(download, this);
  running_.erase(found);
}

void Downloads::clean_up(Running& running) {
  if (!running.target) return;
  if (auto removed = remove_private_folder(*running.target); !removed)
    report(program_name_, "a download left its private folder behind: " + removed.error().message);
  running.target.reset();
}

std::size_t Downloads::admitted() const {
  return static_cast<std::size_t>(std::ranges::count_if(
      running_, [](const auto& entry) { return !entry.second.refused && !entry.second.failed; }));
}

}  // namespace quillora::shell::gtk
