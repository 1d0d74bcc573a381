#include "shell/gtk/recovery/unreachable_site.h"

#include <nlohmann/json.hpp>

#include <utility>

#include "shell/gtk/recovery/load_failure.h"
#include "url/url.h"

namespace quillora::shell::gtk {

UnreachableSite::UnreachableSite(GtkWindow* window, WebKitWebView* view,
                                 UnreachableSiteOptions options)
    : view_(retain(view)),
      options_(std::move(options)),
      pending_(adopt(g_cancellable_new())),
      reconnect_(GTK_WIDGET(window), options_.first_retry_delay, [this] { retry(); }) {}

UnreachableSite::~UnreachableSite() {
  g_cancellable_cancel(pending_.get());
}

void UnreachableSite::load_started() {
  provisional_ = true;
  if (!showing_error_page_) arm_deadline();
}

void UnreachableSite::load_committed() {
  load_ended();
  if (showing_error_page_)
    showing_error_page_ = false;
  else
    reconnect_.succeeded();
}

void UnreachableSite::load_finished() {
  load_ended();
}

void UnreachableSite::load_ended() {
  provisional_ = false;
  deadline_.cancel();
}

bool UnreachableSite::load_failed_past_deadline(const char* uri, const GError* error) {
  load_ended();
  if (!std::exchange(deadline_passed_, false)) return false;
  const auto target = url::parse(uri != nullptr ? uri : "");
  if (!target || !g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED))
    return false;
  show(target->href, LoadFailure::timed_out);
  return true;
}

bool UnreachableSite::show_failure(const std::string& failing_uri, const GError* error) {
  const bool online =
      g_network_monitor_get_network_available(g_network_monitor_get_default()) != FALSE;
  const auto failure = classify_load_error(error, online);
  if (!failure) return false;
  show(failing_uri, *failure);
  return true;
}

void UnreachableSite::show_certificate_failure(const std::string& failing_uri) {
  show(failing_uri, LoadFailure::certificate);
}

void UnreachableSite::show(const std::string& failing_uri, LoadFailure failure) {
  const std::string page = options_.page(failure);
  showing_error_page_ = true;
  // At the failing address: a remote page for the permission policy, and Back skips it.
  webkit_web_view_load_alternate_html(view_.get(), page.c_str(), failing_uri.c_str(),
                                      failing_uri.c_str());
  reconnect_.failed();
}

void UnreachableSite::retry() {
  // replace() adds no history entry for the attempt.
  const std::string script = "location.replace(" + nlohmann::json(options_.start_uri).dump() + ");";
  webkit_web_view_evaluate_javascript(view_.get(), script.c_str(), -1, options_.world.c_str(),
                                      nullptr, pending_.get(), nullptr, nullptr);
}

void UnreachableSite::arm_deadline() {
  deadline_passed_ = false;
  deadline_.after(options_.load_deadline, [this] { deadline_reached(); });
}

void UnreachableSite::deadline_reached() {
  const char* uri = webkit_web_view_get_uri(view_.get());
  if (provisional_ && uri != nullptr && options_.home_in_flight && options_.home_in_flight(uri)) {
    deadline_passed_ = true;
    webkit_web_view_stop_loading(view_.get());
  }
}

}  // namespace quillora::shell::gtk
