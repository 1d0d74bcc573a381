#include "shell/navigation/navigation_decisions.h"

#include <utility>

#include "shell/engine/local_pages.h"
#include "shell/navigation/schemes.h"

namespace quillora::shell {

NavigationDecisions::NavigationDecisions(NavigationRule rule,
                                         std::shared_ptr<RecentNavigations> record)
    : rule_(std::move(rule)), record_(std::move(record)) {}

NavigationVerdict NavigationDecisions::ask(const url::Url& target, NavigationKind kind,
                                           const std::string& from) const {
  if (!rule_) return NavigationVerdict::home;
  return rule_(Navigation{.target = target,
                          .local_page = is_local_address(target),
                          .kind = kind,
                          .from = from,
                          .inherited_origin = {}});
}

NavigationStep NavigationDecisions::action(
    const NavigationRequest& request, const std::function<std::optional<bool>()>& top_level_link) {
  const NavigationVerdict where = ask(request.target, request.kind, request.from);
  NavigationStep step;
  if (where == NavigationVerdict::leave && request.kind == NavigationKind::link &&
      is_web_page(request.target) && top_level_link && top_level_link() == true) {
    // The top-level document's link: it leaves before anything is asked of its site.
    step = NavigationStep::hand_out;
  } else {
    step = first_step(request.target, where != NavigationVerdict::leave, request.user_gesture);
  }
  // Whether a web page it loads leaves the window is known only at its response (or its
  // failure), when the gesture and the kind of navigation are not: they are noted with it.
  const bool loads = step == NavigationStep::load || step == NavigationStep::try_load;
  record_->navigated(
      request.address, request.user_gesture,
      loads ? std::optional(ActionVerdict{.kind = request.kind, .where = where}) : std::nullopt);
  return step;
}

void NavigationDecisions::refused_unjudged(std::string_view address, bool user_gesture) {
  record_->navigated(address, user_gesture, std::nullopt);
}

ResponseDecision NavigationDecisions::response(std::string_view address,
                                               const std::optional<url::Url>& target,
                                               bool main_frame, const std::string& from) {
  const auto noted = record_->responded(address, main_frame);
  // A frame's response is not the window's: it shows in place.
  if (!rule_ || !main_frame) return {};
  if (!target) return {.step = ResponseStep::refuse, .user_gesture = false};
  const Settled settled =
      noted ? Settled{.where = noted->verdict.where, .user_gesture = noted->user_gesture}
            : Settled{.where = ask(*target, NavigationKind::script, from), .user_gesture = false};
  if (settled.where == NavigationVerdict::leave) {
    // A link the link script did not see, a data: document, or a blob: of another site, at
    // the top: refused as browsers refuse the last two, and the page stays.
    return {.step = ResponseStep::hand_out, .user_gesture = settled.user_gesture};
  }
  let_through_ = LetThrough{.address = std::string(address), .where = settled.where};
  return {};
}

Settled NavigationDecisions::failure(std::string_view address, const url::Url& target,
                                     const std::string& from) {
  if (const auto noted = record_->take_verdict(address))
    return {.where = noted->verdict.where, .user_gesture = noted->user_gesture};
  return {.where = ask(target, NavigationKind::script, from), .user_gesture = false};
}

bool NavigationDecisions::home_in_flight(std::string_view address, const url::Url& target,
                                         const std::string& from) const {
  if (const auto noted = record_->verdict(address))
    return noted->verdict.where == NavigationVerdict::home;
  return ask(target, NavigationKind::script, from) == NavigationVerdict::home;
}

NavigationVerdict NavigationDecisions::committed(const ShownDocument& document) {
  const auto let_through = std::exchange(let_through_, std::nullopt);
  const auto address = url::parse(document.uri);
  if (!address) return NavigationVerdict::home;
  if (let_through && let_through->address == document.uri && !is_made_by_its_maker(*address)) {
    return let_through->where == NavigationVerdict::home ? NavigationVerdict::home
                                                         : NavigationVerdict::visit;
  }
  return judge(document, *address);
}

NavigationVerdict NavigationDecisions::judge(const ShownDocument& document) const {
  const auto address = url::parse(document.uri);
  return address ? judge(document, *address) : NavigationVerdict::home;
}

NavigationVerdict NavigationDecisions::judge(const ShownDocument& document,
                                             const url::Url& address) const {
  if (!rule_) return NavigationVerdict::home;
  // Shown, it stays: a document the rule would send away is at most a visit.
  return rule_(Navigation{.target = address,
                          .local_page = is_local_address(address),
                          .kind = NavigationKind::script,
                          .from = document.uri,
                          .inherited_origin = document.origin}) == NavigationVerdict::home
             ? NavigationVerdict::home
             : NavigationVerdict::visit;
}

bool NavigationDecisions::may_pop_up(const NavigationRequest& request, const ShownDocument& shown) {
  return request.new_window && shown.where == NavigationVerdict::home && !shown.uri.empty() &&
         request.user_gesture && request.kind != NavigationKind::link;
}

bool NavigationDecisions::pop_up_may_start_on(const url::Url& target) {
  return is_web_page(target) || is_made_by_its_maker(target);
}

}  // namespace quillora::shell
