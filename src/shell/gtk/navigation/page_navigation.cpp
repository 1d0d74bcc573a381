#include "shell/gtk/navigation/page_navigation.h"

#include <nlohmann/json.hpp>

#include "base/report.h"
#include "shell/engine/local_pages.h"
#include "shell/gtk/recovery/load_failure.h"
#include "shell/navigation/navigation_step.h"
#include "url/origin.h"

namespace quillora::shell::gtk {
namespace {

// Scripts of our own run in a world the page cannot see.
constexpr const char* navigation_world = "quillora-navigation";

std::optional<url::Url> parsed(const char* uri) {
  auto result = url::parse(uri != nullptr ? uri : "");
  if (!result) return std::nullopt;
  return *std::move(result);
}

// The main frame was let try an address it does not keep, and the engine would not show
// it there: this is how a top-level navigation tells itself from a frame's.
bool refused_by_engine(const GError* error) {
  if (error->domain == WEBKIT_NETWORK_ERROR)
    return error->code == WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL;
  if (error->domain != WEBKIT_POLICY_ERROR) return false;
  return error->code == WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI ||
         error->code == WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT ||
         error->code == WEBKIT_POLICY_ERROR_FAILED;
}

bool is_web_page(const url::Url& target) {
  return target.scheme == "http" || target.scheme == "https";
}

// A redirect keeps the type of the navigation it continues; it is the server's, not the
// user's, so it counts as a redirect.
NavigationKind kind_of(WebKitNavigationAction* action) {
  if (webkit_navigation_action_is_redirect(action) != FALSE) return NavigationKind::redirect;
  switch (webkit_navigation_action_get_navigation_type(action)) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
      return NavigationKind::link;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
      return NavigationKind::form;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD:
    case WEBKIT_NAVIGATION_TYPE_RELOAD:
      return NavigationKind::history;
    default:
      return NavigationKind::script;
  }
}

}  // namespace

PageNavigation::PageNavigation(GtkWindow* window, WebKitWebView* view,
                               WebKitUserContentManager* content, PageNavigationOptions options)
    : view_(retain(view)),
      options_(std::move(options)),
      drop_guard_(view),
      pending_(adopt(g_cancellable_new())),
      link_clicks_(content, navigation_world) {
  if (options_.opened_by_page) {
    // The blank document the opening page made, which may already hold what it wrote.
    document_ = ShownDocument{.uri = "about:blank", .origin = {}, .where = NavigationVerdict::home};
    document_.where = judge_document();
    held_ = true;
  }
  if (options_.unreachable_page) {
    reconnect_ = std::make_unique<Reconnect>(GTK_WIDGET(window), options_.first_retry_delay,
                                             [this] { retry(); });
  }
  connect_signal(view, "decide-policy", on_decide_policy, this);
  connect_signal(view, "create", on_create, this);
  connect_signal(view, "load-failed", on_load_failed, this);
  connect_signal(view, "load-failed-with-tls-errors", on_load_failed_tls, this);
  connect_signal(view, "load-changed", on_load_changed, this);
  connect_signal(view, "notify::uri", on_uri_changed, this);
}

PageNavigation::~PageNavigation() {
  for (const auto& decision : held_decisions_)
    webkit_policy_decision_ignore(decision.get());
  g_cancellable_cancel(pending_.get());
  g_signal_handlers_disconnect_by_data(view_.get(), this);
}

NavigationVerdict PageNavigation::verdict(const url::Url& target, NavigationKind kind) const {
  if (!options_.rule) return NavigationVerdict::home;
  return options_.rule(Navigation{.target = target,
                                  .local_page = is_local_uri(target.href),
                                  .kind = kind,
                                  .from = document_.uri,
                                  .inherited_origin = {}});
}

NavigationVerdict PageNavigation::judge_document() const {
  const auto address = parsed(document_.uri.c_str());
  if (!options_.rule || !address) return NavigationVerdict::home;
  return options_.rule(Navigation{.target = *address,
                                  .local_page = is_local_uri(address->href),
                                  .kind = NavigationKind::script,
                                  .from = document_.uri,
                                  .inherited_origin = document_.origin}) == NavigationVerdict::home
             ? NavigationVerdict::home
             : NavigationVerdict::visit;
}

// A question to the shown document about its origin, while it is under way.
struct PageNavigation::OriginQuestion {
  PageNavigation* navigation;
  unsigned commit;  // the document asked: the one shown after this many commits
  std::function<void()> then;
};

void PageNavigation::learn_origin(std::function<void()> then) {
  // In our own world: the page cannot change what its document's origin getter says there.
  webkit_web_view_evaluate_javascript(view_.get(), "self.origin", -1, navigation_world, nullptr,
                                      pending_.get(), on_origin,
                                      new OriginQuestion{this, commits_, std::move(then)});
}

void PageNavigation::on_origin(GObject* view, GAsyncResult* result, gpointer question) {
  std::unique_ptr<OriginQuestion> request(static_cast<OriginQuestion*>(question));
  GError* raw_error = nullptr;
  GObjectPtr<JSCValue> value(
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &raw_error));
  GErrorPtr error(raw_error);
  // Cancelled: the navigation is gone.
  if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
  if (value && jsc_value_is_string(value.get())) {
    GCharPtr origin(jsc_value_to_string(value.get()));
    request->navigation->origin_learned(request->commit, origin.get());
  }
  if (request->then) request->then();
}

void PageNavigation::origin_learned(unsigned commit, const char* origin) {
  // Another document has committed since the question: its own answer will come.
  if (commit != commits_) return;
  const auto parsed_origin = url::origin_of(std::string_view(origin));
  document_.origin = parsed_origin ? url::serialise(*parsed_origin) : std::string();
  const NavigationVerdict where = judge_document();
  document_.where = where;
  if (options_.shown) options_.shown(document_);
}

void PageNavigation::release(bool load) {
  held_ = false;
  auto decisions = std::move(held_decisions_);
  held_decisions_.clear();
  for (const auto& decision : decisions) {
    if (load) {
      decide_navigation(decision.get(), webkit_navigation_policy_decision_get_navigation_action(
                                            WEBKIT_NAVIGATION_POLICY_DECISION(decision.get())));
    } else {
      webkit_policy_decision_ignore(decision.get());
    }
  }
}

void PageNavigation::hand_out(const url::Url& target, bool user_gesture) const {
  // A document made inside a page means nothing outside it.
  if (options_.hand_out && !in_page(target))
    options_.hand_out(OpenRequest{.target = target, .user_gesture = user_gesture});
}

void PageNavigation::open_for_user(const std::string& uri, bool new_window) {
  const auto target = parsed(uri.c_str());
  if (!target) return;
  if (new_window || verdict(*target, NavigationKind::link) == NavigationVerdict::leave) {
    hand_out(*target, true);
    return;
  }
  webkit_web_view_load_uri(view_.get(), target->href.c_str());
}

PageNavigation::Noted PageNavigation::take_noted(const url::Url& target) {
  return noted_.take(target.href).value_or(Noted{});
}

bool PageNavigation::decide(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
      if (held_) {
        // Decided once the window is known to be one of ours (see release()).
        held_decisions_.push_back(retain(decision));
        return true;
      }
      decide_navigation(decision, webkit_navigation_policy_decision_get_navigation_action(
                                      WEBKIT_NAVIGATION_POLICY_DECISION(decision)));
      return true;
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      decide_new_window(decision, webkit_navigation_policy_decision_get_navigation_action(
                                      WEBKIT_NAVIGATION_POLICY_DECISION(decision)));
      return true;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
      return decide_response(decision);
    default:
      return false;
  }
}

void PageNavigation::decide_navigation(WebKitPolicyDecision* decision,
                                       WebKitNavigationAction* action) {
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const auto target = parsed(uri);
  // An address that does not parse is never loaded; one just dropped on the window does
  // not replace its page.
  if (!target || drop_guard_.blocks(*target)) {
    webkit_policy_decision_ignore(decision);
    return;
  }
  const bool user_gesture = webkit_navigation_action_is_user_gesture(action) != FALSE;
  const NavigationKind kind = kind_of(action);
  const NavigationVerdict where = verdict(*target, kind);
  if (where == NavigationVerdict::leave && kind == NavigationKind::link && is_web_page(*target) &&
      link_clicks_.take(uri != nullptr ? uri : "") == true) {
    // The top-level document's link: it leaves before anything is asked of its site.
    webkit_policy_decision_ignore(decision);
    hand_out(*target, user_gesture);
    return;
  }
  switch (first_step(*target, where != NavigationVerdict::leave, user_gesture)) {
    case NavigationStep::load:
    case NavigationStep::try_load:
      // Whether it leaves the window is known only later, when the gesture is not.
      noted_.note(target->href, Noted{.user_gesture = user_gesture, .kind = kind});
      webkit_policy_decision_use(decision);
      return;
    case NavigationStep::hand_out:
      webkit_policy_decision_ignore(decision);
      hand_out(*target, user_gesture);
      return;
    case NavigationStep::refuse:
      webkit_policy_decision_ignore(decision);
      return;
  }
}

void PageNavigation::decide_new_window(WebKitPolicyDecision* decision,
                                       WebKitNavigationAction* action) {
  // Let through, the engine asks for the view on `create`.
  if (may_pop_up(action)) {
    webkit_policy_decision_use(decision);
    return;
  }
  webkit_policy_decision_ignore(decision);
  // A page (or a frame in it) cannot open anything by itself, only when the user asks;
  // the program hears of the attempt either way.
  if (const auto target =
          parsed(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action))))
    hand_out(*target, webkit_navigation_action_is_user_gesture(action) != FALSE);
}

bool PageNavigation::may_pop_up(WebKitNavigationAction* action) const {
  return options_.popup && document_.where == NavigationVerdict::home && !document_.uri.empty() &&
         webkit_navigation_action_is_user_gesture(action) != FALSE &&
         webkit_navigation_action_get_navigation_type(action) !=
             WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
}

GtkWidget* PageNavigation::create(WebKitNavigationAction* action) {
  const auto target =
      parsed(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
  if (!target) return nullptr;
  const OpenRequest request{
      .target = *target, .user_gesture = webkit_navigation_action_is_user_gesture(action) != FALSE};
  // A web page, or about:blank that the opener's script then sends to the provider.
  if (may_pop_up(action) && (is_web_page(*target) || target->scheme == "about")) {
    if (WebKitWebView* view = options_.popup(request)) return GTK_WIDGET(view);
  }
  hand_out(request.target, request.user_gesture);
  return nullptr;
}

bool PageNavigation::decide_response(WebKitPolicyDecision* decision) {
  auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
  if (!options_.rule || !webkit_response_policy_decision_is_main_frame_main_resource(response))
    return false;
  const auto target =
      parsed(webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response)));
  if (!target) {
    webkit_policy_decision_ignore(decision);
    return true;
  }
  const Noted noted = take_noted(*target);
  if (verdict(*target, noted.kind) != NavigationVerdict::leave) return false;
  // A link the link script did not see, a data: document, or a blob: of another site, at
  // the top: refused as browsers refuse the last two, and the page stays.
  webkit_policy_decision_ignore(decision);
  hand_out(*target, noted.user_gesture);
  return true;
}

bool PageNavigation::load_failed(const char* uri, const GError* error) {
  provisional_ = false;
  deadline_.cancel();
  const auto target = parsed(uri);
  if (deadline_passed_) {
    deadline_passed_ = false;
    if (target && g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) {
      show_unreachable(target->href, LoadFailure::timed_out);
      return true;
    }
  }
  if (g_error_matches(error, WEBKIT_POLICY_ERROR,
                      WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
    return true;  // we (or a download) took it over; the page stays
  if (refused_by_engine(error)) {
    if (target) {
      const Noted noted = take_noted(*target);
      if (verdict(*target, noted.kind) == NavigationVerdict::leave) {
        hand_out(*target, noted.user_gesture);
      } else {
        report(options_.program_name,
               "the engine stopped " + target->href + ", which the window keeps");
      }
    }
    return true;
  }
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED))
    return true;  // given up for another navigation: nothing to show or hand out
  if (target && !is_home(*target)) {
    // A link to another site that failed before its response was checked still belongs to
    // the browser. A visited page that failed (a provider that cannot be reached) is the
    // engine's to describe: the window's own page for it is about its own site.
    const Noted noted = take_noted(*target);
    if (verdict(*target, noted.kind) != NavigationVerdict::leave) return false;
    hand_out(*target, noted.user_gesture);
    return true;
  }
  if (!options_.unreachable_page || !target) return false;
  const bool online =
      g_network_monitor_get_network_available(g_network_monitor_get_default()) != FALSE;
  const auto failure = classify_load_error(error, online);
  if (!failure) return false;
  show_unreachable(target->href, *failure);
  return true;
}

bool PageNavigation::load_failed_with_certificate(const char* uri) {
  provisional_ = false;
  deadline_.cancel();
  const auto target = parsed(uri);
  if (!options_.unreachable_page || !target || !is_home(*target)) return false;
  // Never an exception for the certificate: the page says so and the window keeps trying.
  show_unreachable(target->href, LoadFailure::certificate);
  return true;
}

void PageNavigation::show_unreachable(const std::string& failing_uri, LoadFailure failure) {
  const std::string page = options_.unreachable_page(failure);
  showing_error_page_ = true;
  // At the failing address: a remote page for the permission policy, and Back skips it.
  webkit_web_view_load_alternate_html(view_.get(), page.c_str(), failing_uri.c_str(),
                                      failing_uri.c_str());
  if (reconnect_) reconnect_->failed();
}

void PageNavigation::retry() {
  // replace() adds no history entry for the attempt.
  const std::string script = "location.replace(" + nlohmann::json(options_.start_uri).dump() + ");";
  webkit_web_view_evaluate_javascript(view_.get(), script.c_str(), -1, navigation_world, nullptr,
                                      pending_.get(), nullptr, nullptr);
}

void PageNavigation::load_changed(WebKitLoadEvent event) {
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      provisional_ = true;
      if (!showing_error_page_ && options_.unreachable_page) arm_deadline();
      break;
    case WEBKIT_LOAD_REDIRECTED:
      break;
    case WEBKIT_LOAD_COMMITTED: {
      provisional_ = false;
      deadline_.cancel();
      const char* uri = webkit_web_view_get_uri(view_.get());
      ++commits_;
      document_.uri = uri != nullptr ? uri : "";
      const auto address = parsed(uri);
      // An about: document's origin is the one it took from whoever made it, which only
      // the document can tell: until it does, the document is nobody's.
      const bool made_elsewhere = address && address->scheme == "about";
      document_.origin = {};
      if (address && !made_elsewhere) {
        if (const std::string origin = url::api::origin(*address); origin != "null")
          document_.origin = origin;
      }
      document_.where = judge_document();
      if (options_.shown) options_.shown(document_);
      if (made_elsewhere) learn_origin({});
      if (showing_error_page_)
        showing_error_page_ = false;
      else if (reconnect_)
        reconnect_->succeeded();
      break;
    }
    case WEBKIT_LOAD_FINISHED:
      provisional_ = false;
      deadline_.cancel();
      break;
  }
}

void PageNavigation::arm_deadline() {
  deadline_passed_ = false;
  deadline_.after(options_.load_deadline, [this] { deadline_reached(); });
}

void PageNavigation::deadline_reached() {
  const char* uri = webkit_web_view_get_uri(view_.get());
  const auto target = parsed(uri);
  if (provisional_ && target && is_home(*target)) {
    deadline_passed_ = true;
    webkit_web_view_stop_loading(view_.get());
  }
}

gboolean PageNavigation::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                          WebKitPolicyDecisionType type, gpointer self) {
  return static_cast<PageNavigation*>(self)->decide(decision, type);
}

GtkWidget* PageNavigation::on_create(WebKitWebView*, WebKitNavigationAction* action,
                                     gpointer self) {
  // window.open may come here without a new-window policy decision first.
  return static_cast<PageNavigation*>(self)->create(action);
}

gboolean PageNavigation::on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                        gpointer self) {
  return static_cast<PageNavigation*>(self)->load_failed(uri, error);
}

gboolean PageNavigation::on_load_failed_tls(WebKitWebView*, gchar* uri, GTlsCertificate*,
                                            GTlsCertificateFlags, gpointer self) {
  return static_cast<PageNavigation*>(self)->load_failed_with_certificate(uri);
}

void PageNavigation::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  static_cast<PageNavigation*>(self)->load_changed(event);
}

void PageNavigation::on_uri_changed(GObject*, GParamSpec*, gpointer self) {
  auto& navigation = *static_cast<PageNavigation*>(self);
  const char* uri = webkit_web_view_get_uri(navigation.view_.get());
  // A document may change its own address only within its origin (fragments, the history
  // API). A change to another origin is a load that has not committed yet: the running
  // document is still the old one.
  if (uri != nullptr && url::same_origin(uri, navigation.document_.uri))
    navigation.document_.uri = uri;
}

}  // namespace quillora::shell::gtk
