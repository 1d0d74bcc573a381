#include "shell/gtk/downloads/download_notices.h"

#include <utility>

#include "base/report.h"
#include "shell/gtk/glib/glib_handles.h"
#include "shell/gtk/process/system_opener.h"

namespace quillora::shell::gtk {
namespace {

constexpr const char* open_action = "download-open";
constexpr const char* show_action = "download-show-folder";

std::string desktop_id(guint64 id) {
  return "download-" + std::to_string(id);
}

std::string app_action(const char* name) {
  return std::string("app.") + name;
}

void add_action(GApplication* application, const char* name,
                void (*handler)(GSimpleAction*, GVariant*, gpointer), gpointer self) {
  const auto action = adopt(g_simple_action_new(name, G_VARIANT_TYPE_UINT64));
  connect_signal(action.get(), "activate", handler, self);
  g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(action.get()));
}

}  // namespace

DownloadNotices::DownloadNotices(GApplication* application, std::string icon_name,
                                 std::string program_name, mode_t user_umask)
    : application_(application),
      icon_name_(std::move(icon_name)),
      program_name_(std::move(program_name)),
      user_umask_(user_umask) {
  add_action(application_, open_action, on_open, this);
  add_action(application_, show_action, on_show, this);
}

DownloadNotices::~DownloadNotices() {
  g_action_map_remove_action(G_ACTION_MAP(application_), open_action);
  g_action_map_remove_action(G_ACTION_MAP(application_), show_action);
}

void DownloadNotices::finished(const std::filesystem::path& file) {
  const guint64 id = next_id_;
  GObjectPtr<GNotification> notice = adopt(g_notification_new("Download complete"));
  const GCharPtr name(g_filename_display_basename(file.c_str()));
  g_notification_set_body(notice.get(), name.get());
  g_notification_add_button_with_target_value(notice.get(), "Open", app_action(open_action).c_str(),
                                              g_variant_new_uint64(id));
  g_notification_add_button_with_target_value(
      notice.get(), "Show in folder", app_action(show_action).c_str(), g_variant_new_uint64(id));
  // A click on the notice itself shows the file where it is, which opens nothing.
  g_notification_set_default_action_and_target_value(notice.get(), app_action(show_action).c_str(),
                                                     g_variant_new_uint64(id));
  files_.emplace(id, file);
  if (files_.size() > remembered) files_.erase(files_.begin());
  send(notice.get());
}

void DownloadNotices::failed(std::string_view name, std::string_view reason) {
  GObjectPtr<GNotification> notice = adopt(g_notification_new("Download failed"));
  const std::string body = std::string(name) + ": " + std::string(reason);
  g_notification_set_body(notice.get(), body.c_str());
  send(notice.get());
}

void DownloadNotices::send(GNotification* notification) {
  GObjectPtr<GIcon> icon = adopt(g_themed_icon_new(icon_name_.c_str()));
  g_notification_set_icon(notification, icon.get());
  g_application_send_notification(application_, desktop_id(next_id_++).c_str(), notification);
}

void DownloadNotices::on_open(GSimpleAction*, GVariant* id, gpointer self) {
  static_cast<DownloadNotices*>(self)->open(g_variant_get_uint64(id), false);
}

void DownloadNotices::on_show(GSimpleAction*, GVariant* id, gpointer self) {
  static_cast<DownloadNotices*>(self)->open(g_variant_get_uint64(id), true);
}

void DownloadNotices::open(guint64 id, bool folder) const {
  const auto found = files_.find(id);
  if (found == files_.end()) return;
  const std::filesystem::path target = folder ? found->second.parent_path() : found->second;
  const GCharPtr uri(g_filename_to_uri(target.c_str(), nullptr, nullptr));
  if (uri == nullptr) return;
  if (auto started = start_opener(system_opener, uri.get(), user_umask_); !started) {
    report(program_name_, std::string("cannot open ") + uri.get() + ": " + started.error().message);
  }
}

}  // namespace quillora::shell::gtk
