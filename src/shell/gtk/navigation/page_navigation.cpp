#include "shell/gtk/navigation/page_navigation.h"

#include "base/report.h"
#include "shell/gtk/glib/address_digest.h"
#include "shell/navigation/schemes.h"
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

// A redirect keeps the type of the navigation it continues; it is the server's, not the
// user's, so it counts as a redirect. A new window is never one: it starts a navigation.
NavigationKind kind_of(WebKitNavigationAction* action, bool new_window) {
  if (!new_window && webkit_navigation_action_is_redirect(action) != FALSE)
    return NavigationKind::redirect;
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

const char* uri_of(WebKitNavigationAction* action) {
  return webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
}

bool user_gesture_of(WebKitNavigationAction* action) {
  return webkit_navigation_action_is_user_gesture(action) != FALSE;
}

}  // namespace

PageNavigation::PageNavigation(GtkWindow* window, WebKitWebView* view,
                               WebKitUserContentManager* content, PageNavigationOptions options)
    : view_(retain(view)),
      options_(std::move(options)),
      decisions_(options_.rule, options_.recent ? options_.recent
                                                : std::make_shared<RecentNavigations>(digest_of)),
      drop_guard_(view),
      pending_(adopt(g_cancellable_new())),
      link_clicks_(content, navigation_world) {
  if (options_.opened_by_page) {
    // The blank document the opening page made, which may already hold what it wrote.
    document_ = ShownDocument{.uri = "about:blank", .origin = {}, .where = NavigationVerdict::home};
    document_.where = decisions_.judge(document_);
    held_ = true;
  }
  if (options_.unreachable_page) {
    unreachable_ = std::make_unique<UnreachableSite>(
        window, view,
        UnreachableSiteOptions{
            .start_uri = options_.start_uri,
            .page = options_.unreachable_page,
            .first_retry_delay = options_.first_retry_delay,
            .load_deadline = options_.load_deadline,
            .world = navigation_world,
            .home_in_flight = [this](const char* uri) { return home_in_flight(uri); }});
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
  return decisions_.ask(target, kind, document_.uri);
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
  // What the document inherited is known only now: its verdict is asked again.
  document_.where = decisions_.judge(document_);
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

std::optional<NavigationRequest> PageNavigation::request_of(WebKitNavigationAction* action,
                                                            bool new_window) const {
  const char* uri = uri_of(action);
  auto target = parsed(uri);
  if (!target) return std::nullopt;
  return NavigationRequest{.address = uri,
                           .target = *std::move(target),
                           .kind = kind_of(action, new_window),
                           .new_window = new_window,
                           .user_gesture = user_gesture_of(action),
                           .from = document_.uri};
}

bool PageNavigation::decide(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
      if (held_) {
        // Decided (and noted) once the window is known to be one of ours (see release()).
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
  const auto request = request_of(action, false);
  // An address that does not parse is never loaded; one just dropped on the window does
  // not replace its page.
  if (!request || drop_guard_.blocks(request->target)) {
    if (const char* uri = uri_of(action)) decisions_.refused_unjudged(uri, user_gesture_of(action));
    webkit_policy_decision_ignore(decision);
    return;
  }
  const NavigationStep step =
      decisions_.action(*request, [this, &request] { return link_clicks_.take(request->address); });
  switch (step) {
    case NavigationStep::load:
    case NavigationStep::try_load:
      webkit_policy_decision_use(decision);
      return;
    case NavigationStep::hand_out:
      webkit_policy_decision_ignore(decision);
      hand_out(request->target, request->user_gesture);
      return;
    case NavigationStep::refuse:
      webkit_policy_decision_ignore(decision);
      return;
  }
}

bool PageNavigation::may_pop_up(const NavigationRequest& request) const {
  return options_.popup && NavigationDecisions::may_pop_up(request, document_);
}

void PageNavigation::decide_new_window(WebKitPolicyDecision* decision,
                                       WebKitNavigationAction* action) {
  const auto request = request_of(action, true);
  // Let through, the engine asks for the view on `create`.
  if (request && may_pop_up(*request)) {
    webkit_policy_decision_use(decision);
    return;
  }
  webkit_policy_decision_ignore(decision);
  // A page (or a frame in it) cannot open anything by itself, only when the user asks;
  // the program hears of the attempt either way.
  if (request) hand_out(request->target, request->user_gesture);
}

GtkWidget* PageNavigation::create(WebKitNavigationAction* action) {
  const auto request = request_of(action, true);
  if (!request) return nullptr;
  const OpenRequest open{.target = request->target, .user_gesture = request->user_gesture};
  if (may_pop_up(*request) && NavigationDecisions::pop_up_may_start_on(request->target)) {
    if (WebKitWebView* view = options_.popup(open)) return GTK_WIDGET(view);
  }
  hand_out(open.target, open.user_gesture);
  return nullptr;
}

bool PageNavigation::decide_response(WebKitPolicyDecision* decision) {
  auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
  const char* uri =
      webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
  const bool main_frame =
      webkit_response_policy_decision_is_main_frame_main_resource(response) != FALSE;
  // Only the main frame's response is judged: a frame's address is not read again.
  const auto target = main_frame ? parsed(uri) : std::nullopt;
  const ResponseDecision decided =
      decisions_.response(uri != nullptr ? uri : "", target, main_frame, document_.uri);
  switch (decided.step) {
    case ResponseStep::go_on:
      return false;
    case ResponseStep::refuse:
      webkit_policy_decision_ignore(decision);
      return true;
    case ResponseStep::hand_out:
      webkit_policy_decision_ignore(decision);
      hand_out(*target, decided.user_gesture);
      return true;
  }
  return false;
}

bool PageNavigation::load_failed(const char* uri, const GError* error) {
  if (unreachable_ && unreachable_->load_failed_past_deadline(uri, error)) return true;
  if (g_error_matches(error, WEBKIT_POLICY_ERROR,
                      WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
    return true;  // we (or a download) took it over; the page stays
  const auto target = parsed(uri);
  if (refused_by_engine(error)) {
    if (target) {
      const Settled settled = decisions_.failure(uri, *target, document_.uri);
      if (settled.where == NavigationVerdict::leave) {
        hand_out(*target, settled.user_gesture);
      } else {
        report(options_.program_name,
               "the engine stopped " + target->href + ", which the window keeps");
      }
    }
    return true;
  }
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED))
    return true;  // given up for another navigation: nothing to show or hand out
  if (!target) return false;
  const Settled settled = decisions_.failure(uri, *target, document_.uri);
  if (settled.where == NavigationVerdict::leave) {
    // A link to another site that failed before its response was checked still belongs to
    // the browser.
    hand_out(*target, settled.user_gesture);
    return true;
  }
  // A visited page that failed (a provider that cannot be reached) is the engine's to
  // describe: the window's own page for it is about its own site.
  if (settled.where != NavigationVerdict::home || !unreachable_) return false;
  return unreachable_->show_failure(target->href, error);
}

bool PageNavigation::load_failed_with_certificate(const char* uri) {
  if (!unreachable_) return false;
  unreachable_->load_ended();
  const auto target = parsed(uri);
  // Only looked at: when the page is not ours, the failure that follows settles it.
  if (!target || !decisions_.home_in_flight(uri, *target, document_.uri)) return false;
  unreachable_->show_certificate_failure(target->href);
  return true;
}

bool PageNavigation::home_in_flight(const char* uri) const {
  const auto target = parsed(uri);
  return target && decisions_.home_in_flight(uri, *target, document_.uri);
}

void PageNavigation::load_changed(WebKitLoadEvent event) {
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      if (unreachable_) unreachable_->load_started();
      break;
    case WEBKIT_LOAD_REDIRECTED:
      break;
    case WEBKIT_LOAD_COMMITTED: {
      const char* uri = webkit_web_view_get_uri(view_.get());
      ++commits_;
      document_.uri = uri != nullptr ? uri : "";
      const auto address = parsed(uri);
      // An about: document's origin is the one it took from whoever made it, which only
      // the document can tell: until it does, the document is nobody's.
      const bool made_elsewhere = address && is_made_by_its_maker(*address);
      document_.origin = {};
      if (address && !made_elsewhere) {
        if (const std::string origin = url::api::origin(*address); origin != "null")
          document_.origin = origin;
      }
      document_.where = decisions_.committed(document_);
      if (options_.shown) options_.shown(document_);
      if (made_elsewhere) learn_origin({});
      if (unreachable_) unreachable_->load_committed();
      break;
    }
    case WEBKIT_LOAD_FINISHED:
      if (unreachable_) unreachable_->load_finished();
      break;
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
