// Downloads, on purpose and with feedback. WebKit would write any download silently into
// the download folder; here each one is put to download_gate.h's rule first (only the
// window's own site, in its top-level document; a page's downloads without a click are
// limited) and a refused one is cancelled before it has a file, each kind of refusal
// written once to standard error. One that may go is written in a private folder of its
// own, made fresh in the user's download folder, and moved out under its safe, free final
// name once complete; the private folder goes with whatever the engine left in it, however
// the download ends (download_files.h). A notification says it is in place, or that it
// failed.
//
// WebKit does not say which frame started a download. What it does say is in each
// window's record of its view's recent navigations, which the view's navigation feeds
// (shell/navigation/recent_navigations.h): the navigation action behind an address (with
// the user's gesture) and whether a response came to the top-level document or to a frame;
// a download is matched to them by its address. A download that a frame's response turned into is
// refused; one a frame of the window's own site starts with <a download> asks no response
// and cannot be told from the top-level document's. Main thread only.
#pragma once

#include <sys/types.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "base/report.h"
#include "shell/downloads/download_gate.h"
#include "shell/gtk/downloads/download_files.h"
#include "shell/gtk/downloads/download_notices.h"
#include "shell/gtk/glib/glib_handles.h"
#include "shell/navigation/recent_navigations.h"

namespace quillora::shell::gtk {

class Downloads {
 public:
  // `icon_name` names the notifications' icon, `program_name` prefixes what goes to
  // standard error, `user_umask` gives the files their permissions.
  Downloads(GApplication* application, std::string icon_name, std::string program_name,
            mode_t user_umask);
  ~Downloads();
  Downloads(const Downloads&) = delete;
  Downloads& operator=(const Downloads&) = delete;

  // Every download of `context` goes through here.
  void attach(WebKitWebContext* context);
  // The view may download from the origin of `page_uri`, its window's start address,
  // while `at_home` says its document is of the window's own site. `recent`: the view's
  // record of recent navigations; null for a view whose downloads `at_home` always refuses.
  void attach(WebKitWebView* view, const std::string& page_uri,
              std::shared_ptr<RecentNavigations> recent, std::function<bool()> at_home);

 private:
  struct Running {
    GObjectPtr<WebKitDownload> download;
    std::string name;                      // safe, as suggested; for the notices
    std::optional<DownloadTarget> target;  // once its private folder is made
    bool refused = false;                  // cancelled here before it had a file
    bool failed = false;
  };

  static void on_started(WebKitWebContext*, WebKitDownload* download, gpointer self);
  static gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer self);
  static gboolean on_refused_destination(WebKitDownload*, gchar*, gpointer);
  static void on_failed(WebKitDownload* download, GError* error, gpointer self);
  static void on_finished(WebKitDownload* download, gpointer self);

  void start(WebKitDownload* download);
  void refuse(WebKitDownload* download, DownloadRefusal refusal, const char* uri);
  bool decide_destination(WebKitDownload* download, const char* suggested);
  void fail(Running& running, std::string_view reason);
  void finish(WebKitDownload* download);
  void clean_up(Running& running);
  std::size_t admitted() const;

  DownloadNotices notices_;
  std::string program_name_;
  mode_t user_umask_;
  GObjectPtr<WebKitWebContext> context_;
  std::map<WebKitDownload*, Running> running_;
  ReportOnce refusals_reported_;
};

}  // namespace quillora::shell::gtk
