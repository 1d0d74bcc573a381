#include "shell/gtk/recovery/reconnect.h"

#include <algorithm>

namespace quillora::shell::gtk {

std::chrono::milliseconds retry_delay(std::chrono::milliseconds first, unsigned attempt,
                                      std::chrono::milliseconds longest) {
  if (first <= std::chrono::milliseconds::zero()) return std::chrono::milliseconds::zero();
  auto delay = std::min(first, longest);
  for (unsigned i = 0; i < attempt && delay < longest; ++i) {
    // Compared before doubling, so the doubled value can never overflow.
    delay = delay > longest / 2 ? longest : delay * 2;
  }
  return delay;
}

Reconnect::Reconnect(GtkWidget* window, std::chrono::milliseconds first_delay,
                     std::function<void()> retry)
    : window_(retain(window)),
      monitor_(retain(g_network_monitor_get_default())),
      first_delay_(first_delay),
      retry_(std::move(retry)) {
  network_available_ = g_network_monitor_get_network_available(monitor_.get()) != FALSE;
  connect_signal(monitor_.get(), "network-changed", on_network_changed, this);
  connect_signal(window_.get(), "notify::visible", on_visibility, this);
}

Reconnect::~Reconnect() {
  g_signal_handlers_disconnect_by_data(monitor_.get(), this);
  g_signal_handlers_disconnect_by_data(window_.get(), this);
}

void Reconnect::failed() {
  waiting_ = true;
  schedule();
}

void Reconnect::succeeded() {
  waiting_ = false;
  attempt_ = 0;
  timer_.cancel();
}

void Reconnect::schedule() {
  timer_.cancel();
  // A hidden window waits: it tries again when it is shown.
  if (!gtk_widget_get_visible(window_.get())) return;
  const auto delay = retry_delay(first_delay_, attempt_++);
  timer_.after(delay, [this] { retry_now(); });
}

void Reconnect::retry_now() {
  timer_.cancel();
  retry_();
}

void Reconnect::on_network_changed(GNetworkMonitor*, gboolean available, gpointer self) {
  auto& reconnect = *static_cast<Reconnect*>(self);
  // The monitor speaks on every change of routes; only a network coming back is news.
  const bool back = available != FALSE && !reconnect.network_available_;
  reconnect.network_available_ = available != FALSE;
  if (back && reconnect.waiting_) reconnect.retry_now();
}

void Reconnect::on_visibility(GObject*, GParamSpec*, gpointer self) {
  auto& reconnect = *static_cast<Reconnect*>(self);
  if (!reconnect.waiting_) return;
  if (gtk_widget_get_visible(reconnect.window_.get()))
    reconnect.retry_now();
  else
    reconnect.timer_.cancel();
}

}  // namespace quillora::shell::gtk
