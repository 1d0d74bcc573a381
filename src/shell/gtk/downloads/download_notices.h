// Desktop notifications about downloads (GNotification, so the desktop shows the app's
// name and icon): one when a download is complete, with buttons that open the file and
// its folder through the system opener, and one when a download failed. Main thread only.
#pragma once

#include <gio/gio.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace quillora::shell::gtk {

class DownloadNotices {
 public:
  // `user_umask` is what the opener runs with; `program_name` prefixes what goes to
  // standard error.
  DownloadNotices(GApplication* application, std::string icon_name, std::string program_name,
                  mode_t user_umask);
  ~DownloadNotices();
  DownloadNotices(const DownloadNotices&) = delete;
  DownloadNotices& operator=(const DownloadNotices&) = delete;

  void finished(const std::filesystem::path& file);
  void failed(std::string_view name, std::string_view reason);

 private:
  static constexpr std::size_t remembered = 32;

  void send(GNotification* notification);
  static void on_open(GSimpleAction*, GVariant* id, gpointer self);
  static void on_show(GSimpleAction*, GVariant* id, gpointer self);
  void open(guint64 id, bool folder) const;

  GApplication* application_;
  std::string icon_name_;
  std::string program_name_;
  mode_t user_umask_;
  guint64 next_id_ = 1;
  // The files the last few notices are about, by their id: a button's action carries the
  // id only, so no other program on the session bus can have an arbitrary address opened.
  std::map<guint64, std::filesystem::path> files_;
};

}  // namespace quillora::shell::gtk
