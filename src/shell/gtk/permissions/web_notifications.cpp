#include "shell/gtk/permissions/web_notifications.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>
#include <utility>

#include "shell/gtk/engine/user_scripts.h"
#include "url/origin.h"

namespace quillora::shell::gtk {
namespace {

constexpr const char* clicked_action = "web-notification-clicked";
constexpr const char* label_key = "quillora-window-label";
constexpr const char* document_key = "quillora-committed-document";

using CommittedDocument = std::function<std::string()>;

std::string desktop_id(guint64 id) {
  return "web-" + std::to_string(id);
}

// The origin of `uri` as WebKit writes it too ("scheme://host[:port]"), or nothing.
std::optional<std::string> origin_of(std::string_view uri) {
  const auto origin = url::origin_of(uri);
  if (!origin) return std::nullopt;
  return url::serialise(*origin);
}

// WebKit answers "denied" to a request made without a click before it looks at what the
// page holds already, so a page that asks on load is never told its grant. In the page's
// own world of the top frame only: a granted page gets "granted" as browsers answer it,
// and everything else (frames, other sites, a page not granted) still meets the engine.
// Workaround: WebKitGTK 2.50 checks the gesture before the grant; no upstream report found.
// Remove when a granted origin's requestPermission without a click answers "granted".
constexpr std::string_view granted_answer_script = R"js((function () {
  var notification = window.Notification;
  if (!notification || typeof notification.requestPermission !== 'function') return;
  var ask = notification.requestPermission;
  notification.requestPermission = function requestPermission(callback) {
    if (notification.permission !== 'granted') return ask.apply(this, arguments);
    var answer = Promise.resolve('granted');
    if (typeof callback === 'function') answer.then(function (value) { callback(value); });
    return answer;
  };
})();)js";

}  // namespace

WebNotifications::WebNotifications(GApplication* application, std::string icon_name,
                                   std::string program_name,
                                   std::function<void(std::string_view label)> present)
    : application_(application),
      icon_name_(std::move(icon_name)),
      present_(std::move(present)),
      limit_reported_(std::move(program_name)) {
  // The desktop reports a click by activating this action, with WebKit's id.
  const auto action = adopt(g_simple_action_new(clicked_action, G_VARIANT_TYPE_UINT64));
  connect_signal(action.get(), "activate", on_clicked, this);
  g_action_map_add_action(G_ACTION_MAP(application_), G_ACTION(action.get()));
}

WebNotifications::~WebNotifications() {
  g_action_map_remove_action(G_ACTION_MAP(application_), clicked_action);
  for (auto& [id, shown] : shown_)
    g_signal_handlers_disconnect_by_data(shown.notification.get(), this);
}

void WebNotifications::allow_origin_of(std::string_view uri) {
  const auto origin = origin_of(uri);
  if (origin && std::ranges::find(allowed_, *origin) == allowed_.end()) allowed_.push_back(*origin);
}

void WebNotifications::attach(WebKitWebContext* context) {
  connect_signal(context, "initialize-notification-permissions", on_initialize_permissions, this);
}

void WebNotifications::attach(WebKitWebView* view, const std::string& label,
                              std::function<std::string()> committed_document) {
  g_object_set_data_full(G_OBJECT(view), label_key, g_strdup(label.c_str()), g_free);
  // Kept on the view, so it goes with the window that answers it.
  g_object_set_data_full(G_OBJECT(view), document_key,
                         new CommittedDocument(std::move(committed_document)),
                         [](gpointer data) { delete static_cast<CommittedDocument*>(data); });
  connect_signal(view, "show-notification", on_show, this);
  add_user_script(webkit_web_view_get_user_content_manager(view), granted_answer_script, page_world,
                  WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                  WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START);
}

void WebNotifications::on_initialize_permissions(WebKitWebContext* context, gpointer self) {
  GList* allowed = nullptr;
  for (const auto& origin : static_cast<WebNotifications*>(self)->allowed_)
    allowed = g_list_append(allowed, webkit_security_origin_new_for_uri(origin.c_str()));
  webkit_web_context_initialize_notification_permissions(context, allowed, nullptr);
  g_list_free_full(allowed, reinterpret_cast<GDestroyNotify>(webkit_security_origin_unref));
}

bool WebNotifications::grants_request_from(WebKitWebView* view) const {
  const auto* document =
      static_cast<const CommittedDocument*>(g_object_get_data(G_OBJECT(view), document_key));
  if (document == nullptr) return false;
  // The request does not name the document that asks. The engine refuses frames of other
  // origins by itself, so the asker is the top-level document: judged by the document
  // committed in the window, never by the view's address, which names a page still
  // loading.
  const auto origin = origin_of((*document)());
  return origin && std::ranges::find(allowed_, *origin) != allowed_.end();
}

gboolean WebNotifications::on_show(WebKitWebView* view, WebKitNotification* notification,
                                   gpointer self) {
  auto& notifications = *static_cast<WebNotifications*>(self);
  const guint64 id = webkit_notification_get_id(notification);
  const char* raw_label = static_cast<const char*>(g_object_get_data(G_OBJECT(view), label_key));
  const std::string label = raw_label != nullptr ? raw_label : "";
  if (!notifications.shown_.contains(id) && !notifications.admit(label))
    return TRUE;  // dropped; WebKit's own fallback must not show it either

  GObjectPtr<GNotification> shown =
      adopt(g_notification_new(webkit_notification_get_title(notification)));
  if (const char* body = webkit_notification_get_body(notification); body != nullptr)
    g_notification_set_body(shown.get(), body);
  GObjectPtr<GIcon> icon = adopt(g_themed_icon_new(notifications.icon_name_.c_str()));
  g_notification_set_icon(shown.get(), icon.get());
  g_notification_set_default_action_and_target_value(
      shown.get(), (std::string("app.") + clicked_action).c_str(), g_variant_new_uint64(id));
  g_application_send_notification(notifications.application_, desktop_id(id).c_str(), shown.get());

  if (!notifications.shown_.contains(id)) {
    connect_signal(notification, "closed", on_closed, self);
    notifications.shown_.emplace(id, Shown{.notification = retain(notification), .label = label});
    notifications.forget_oldest_beyond(most_remembered);
  }
  return TRUE;  // shown here; WebKit's own fallback would show it a second time
}

bool WebNotifications::admit(const std::string& label) {
  auto limit = limits_.try_emplace(label, most_per_minute, std::chrono::minutes(1)).first;
  if (limit->second.admit(RateLimit::Clock::now())) return true;
  // One line for the whole app: a flood in another window adds nothing to it.
  limit_reported_("limit", "`" + label + "` sent more than " + std::to_string(most_per_minute) +
                               " notifications a minute; further ones are dropped, unreported");
  return false;
}

void WebNotifications::forget_oldest_beyond(std::size_t most) {
  while (shown_.size() > most) {
    // WebKit's ids grow, so the first is the oldest.
    const auto oldest = shown_.begin();
    g_signal_handlers_disconnect_by_data(oldest->second.notification.get(), this);
    shown_.erase(oldest);
  }
}

void WebNotifications::on_closed(WebKitNotification* notification, gpointer self) {
  // The page closed it, or WebKit did as the page went away.
  static_cast<WebNotifications*>(self)->withdraw(webkit_notification_get_id(notification));
}

void WebNotifications::withdraw(guint64 id) {
  const auto found = shown_.find(id);
  if (found == shown_.end()) return;
  g_application_withdraw_notification(application_, desktop_id(id).c_str());
  g_signal_handlers_disconnect_by_data(found->second.notification.get(), this);
  shown_.erase(found);
}

void WebNotifications::on_clicked(GSimpleAction*, GVariant* id, gpointer self) {
  auto& notifications = *static_cast<WebNotifications*>(self);
  const auto found = notifications.shown_.find(g_variant_get_uint64(id));
  if (found == notifications.shown_.end()) return;
  // Kept alive through the page's click handler, which may close it.
  const GObjectPtr<WebKitNotification> notification = retain(found->second.notification.get());
  notifications.present_(found->second.label);
  webkit_notification_clicked(notification.get());
}

}  // namespace quillora::shell::gtk
