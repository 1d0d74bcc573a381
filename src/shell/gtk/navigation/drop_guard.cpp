#include "shell/gtk/navigation/drop_guard.h"

#include <algorithm>

namespace quillora::shell::gtk {
namespace {

// The engine asks for the drop's navigation right after the drop; anything later is the
// page's own doing.
constexpr gint64 drop_window_us = 5 * G_USEC_PER_SEC;

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

}  // namespace

std::vector<std::string> dropped_addresses(const std::vector<std::string>& uris,
                                           const std::string& text) {
  std::vector<std::string> addresses;
  auto add = [&](const std::string& candidate) {
    auto parsed = url::parse(candidate);
    if (parsed && std::ranges::find(addresses, parsed->href) == addresses.end())
      addresses.push_back(parsed->href);
  };
  for (const auto& uri : uris)
    add(uri);
  if (const auto single = trimmed(text);
      !single.empty() && single.find_first_of(" \t\r\n") == std::string::npos)
    add(single);
  return addresses;
}

DropGuard::DropGuard(WebKitWebView* view) : view_(retain(view)) {
  // Ahead of the view's own handlers, which carry the drop into the page.
  connect_signal(view, "drag-data-received", on_data, this);
  connect_signal(view, "drag-drop", on_drop, this);
}

DropGuard::~DropGuard() {
  g_signal_handlers_disconnect_by_data(view_.get(), this);
}

bool DropGuard::blocks(const url::Url& target) {
  if (dropped_.empty() || g_get_monotonic_time() - dropped_at_ > drop_window_us) return false;
  const auto found = std::ranges::find(dropped_, target.href);
  if (found == dropped_.end()) return false;
  dropped_.erase(found);
  return true;
}

void DropGuard::on_data(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* data, guint,
                        guint, gpointer self) {
  std::vector<std::string> uris;
  if (const GStrvPtr list(gtk_selection_data_get_uris(data)); list != nullptr) {
    for (gchar** uri = list.get(); *uri != nullptr; ++uri)
      uris.emplace_back(*uri);
  }
  GCharPtr text(reinterpret_cast<gchar*>(gtk_selection_data_get_text(data)));
  auto& guard = *static_cast<DropGuard*>(self);
  guard.offered_ = dropped_addresses(uris, text ? text.get() : "");
  // The data may also arrive only after the drop itself.
  if (guard.dropped_at_ != 0 && g_get_monotonic_time() - guard.dropped_at_ <= drop_window_us)
    guard.dropped_ = guard.offered_;
}

gboolean DropGuard::on_drop(GtkWidget*, GdkDragContext*, gint, gint, guint, gpointer self) {
  auto& guard = *static_cast<DropGuard*>(self);
  guard.dropped_ = guard.offered_;
  guard.dropped_at_ = g_get_monotonic_time();
  return FALSE;
}

}  // namespace quillora::shell::gtk
