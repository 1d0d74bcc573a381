// The one decision per navigation: each kind of navigation, with and without the user's
// gesture, through the steps the engine asks at (action, response, failure, commit), and
// the rule asked once at each step that can change the outcome.
#include "shell/navigation/navigation_decisions.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "support/test_digest.h"
#include "unit/shell/navigation/step_names.h"

namespace quillora::shell {
namespace {

constexpr const char* home_page = "https://app.quillora.test/today";

// Shaped like the web app's rule: its own site is home; a link to another web site leaves
// and any other navigation there visits; what is no web page leaves; an about: document is
// whoever made it.
NavigationVerdict web_app_like(const Navigation& navigation) {
  const url::Url& target = navigation.target;
  if (target.scheme == "about")
    return navigation.inherited_origin == "https://app.quillora.test" ? NavigationVerdict::home
                                                                      : NavigationVerdict::visit;
  if (target.host == "app.quillora.test") return NavigationVerdict::home;
  if (target.scheme != "http" && target.scheme != "https") return NavigationVerdict::leave;
  return navigation.kind == NavigationKind::link ? NavigationVerdict::leave
                                                 : NavigationVerdict::visit;
}

// The rule, wrapped so that the questions put to it are counted.
struct CountedRule {
  int asked = 0;
  NavigationRule rule() {
    return [this](const Navigation& navigation) {
      ++asked;
      return web_app_like(navigation);
    };
  }
};

NavigationRequest request(const char* address, NavigationKind kind, bool user_gesture,
                          bool new_window = false) {
  auto target = url::parse(address);
  EXPECT_TRUE(target) << address;
  return NavigationRequest{.address = address,
                           .target = *target,
                           .kind = kind,
                           .new_window = new_window,
                           .user_gesture = user_gesture,
                           .from = home_page};
}

const char* name(ResponseStep step) {
  switch (step) {
    case ResponseStep::go_on:
      return "go_on";
    case ResponseStep::refuse:
      return "refuse";
    case ResponseStep::hand_out:
      return "hand_out";
  }
  return "?";
}

struct Fixture {
  CountedRule counted;
  std::shared_ptr<RecentNavigations> recent =
      std::make_shared<RecentNavigations>(testing::test_digest);
  NavigationDecisions decisions{counted.rule(), recent};
};

// What the action step does with each kind of navigation, and what the main frame's
// response then does with the verdict noted for it: a wrong pair either shows another
// site's page in the window or sends the user's own page to the browser.
TEST(NavigationDecisions, EachKindThroughTheActionAndTheMainFramesResponse) {
  using enum NavigationKind;
  struct Case {
    const char* what;
    const char* address;
    NavigationKind kind;
    bool gesture;
    std::optional<bool> top_level_link;  // what the link script saw
    const char* action;
    const char* response;  // of the main frame; "" when nothing loads
    bool handed_out_with_gesture;
  };
  const Case cases[] = {
      {"link home", "https://app.quillora.test/notes", link, true, true, "load", "go_on", false},
      {"link away, top-level click", "https://elsewhere.test/", link, true, true, "hand_out", "",
       true},
      {"link away in a frame", "https://elsewhere.test/", link, true, false, "load", "hand_out",
       true},
      {"link away, no click seen", "https://elsewhere.test/", link, false, std::nullopt, "load",
       "hand_out", false},
      {"form away visits", "https://idp.test/login", form, true, std::nullopt, "load", "go_on",
       false},
      {"redirect away visits", "https://idp.test/authorize", redirect, false, std::nullopt, "load",
       "go_on", false},
      {"script away visits", "https://idp.test/", script, false, std::nullopt, "load", "go_on",
       false},
      {"history home", "https://app.quillora.test/", history, false, std::nullopt, "load", "go_on",
       false},
      {"history away visits", "https://idp.test/", history, false, std::nullopt, "load", "go_on",
       false},
      {"mailto clicked", "mailto:a@example.test", link, true, std::nullopt, "hand_out", "", true},
      {"mailto by a script", "mailto:a@example.test", script, false, std::nullopt, "try_load", "",
       false},
      {"file link", "file:///etc/passwd", link, true, std::nullopt, "hand_out", "", true},
      {"data: at the top", "data:text/html,hi", script, false, std::nullopt, "load", "hand_out",
       false},
      {"javascript:", "javascript:void(0)", link, true, std::nullopt, "refuse", "", false},
      {"about:blank", "about:blank", script, false, std::nullopt, "load", "go_on", false},
  };
  for (const auto& c : cases) {
    Fixture fixture;
    const NavigationRequest asked = request(c.address, c.kind, c.gesture);
    int link_script_asked = 0;
    const NavigationStep step = fixture.decisions.action(asked, [&] {
      ++link_script_asked;
      return c.top_level_link;
    });
    EXPECT_STREQ(name(step), c.action) << c.what;
    // The link script is asked only about a web page's link the rule sends away.
    EXPECT_EQ(link_script_asked, std::string(c.what).starts_with("link away") ? 1 : 0) << c.what;
    if (std::string(c.response).empty()) continue;
    const ResponseDecision response =
        fixture.decisions.response(c.address, asked.target, /*main_frame=*/true, home_page);
    EXPECT_STREQ(name(response.step), c.response) << c.what;
    if (response.step == ResponseStep::hand_out) {
      EXPECT_EQ(response.user_gesture, c.handed_out_with_gesture) << c.what;
    }
  }
}

// A frame's response is never the rule's, and it leaves the main frame's verdict in place.
TEST(NavigationDecisions, AFramesResponseGoesOnAndLeavesTheVerdict) {
  Fixture fixture;
  const auto away = request("https://elsewhere.test/", NavigationKind::link, true);
  ASSERT_EQ(fixture.decisions.action(away, [] { return false; }), NavigationStep::load);
  EXPECT_EQ(fixture.decisions.response(away.address, away.target, false, home_page).step,
            ResponseStep::go_on);
  EXPECT_EQ(fixture.decisions.response(away.address, away.target, true, home_page).step,
            ResponseStep::hand_out);
  // A main-frame response whose address does not parse is refused outright.
  EXPECT_EQ(fixture.decisions.response("http://[bad", std::nullopt, true, home_page).step,
            ResponseStep::refuse);
}

// A failure settles with its action's verdict and gesture; one no action was noted for is
// judged as a script's navigation, without a gesture.
TEST(NavigationDecisions, AFailureUsesItsActionsVerdict) {
  Fixture fixture;
  const auto away = request("https://elsewhere.test/", NavigationKind::link, true);
  fixture.decisions.action(away, [] { return std::nullopt; });
  EXPECT_FALSE(fixture.decisions.home_in_flight(away.address, away.target, home_page));
  const Settled settled = fixture.decisions.failure(away.address, away.target, home_page);
  EXPECT_EQ(settled.where, NavigationVerdict::leave);
  EXPECT_TRUE(settled.user_gesture);
  const Settled again = fixture.decisions.failure(away.address, away.target, home_page);
  EXPECT_EQ(again.where, NavigationVerdict::visit);
  EXPECT_FALSE(again.user_gesture);
}

// The verdict on the shown document: a response already told it, an about: document takes
// its maker's, known only once it says its origin.
TEST(NavigationDecisions, TheCommittedDocumentsVerdict) {
  Fixture fixture;
  const auto idp = request("https://idp.test/login", NavigationKind::form, true);
  fixture.decisions.action(idp, {});
  fixture.decisions.response(idp.address, idp.target, true, home_page);
  EXPECT_EQ(fixture.decisions.committed({.uri = idp.address, .origin = "https://idp.test"}),
            NavigationVerdict::visit);

  ShownDocument blank{.uri = "about:blank", .origin = {}};
  EXPECT_EQ(fixture.decisions.committed(blank), NavigationVerdict::visit);
  blank.origin = "https://app.quillora.test";
  EXPECT_EQ(fixture.decisions.judge(blank), NavigationVerdict::home);

  // A document shown without a response seen for it (from the history's cache) is asked
  // about: a stale response says nothing of it.
  EXPECT_EQ(fixture.decisions.committed({.uri = home_page, .origin = "https://app.quillora.test"}),
            NavigationVerdict::home);
  EXPECT_EQ(fixture.decisions.committed({.uri = "https://idp.test/", .origin = "https://idp.test"}),
            NavigationVerdict::visit);
}

// A new window may be a pop-up of ours only as a script's window.open with the user's
// gesture, from a page at home; a link's target="_blank" always leaves.
TEST(NavigationDecisions, NewWindowsThatMayBePopUps) {
  using enum NavigationKind;
  const ShownDocument at_home{.uri = home_page, .origin = "https://app.quillora.test"};
  const ShownDocument visiting{
      .uri = "https://idp.test/", .origin = "https://idp.test", .where = NavigationVerdict::visit};
  struct Case {
    const char* what;
    NavigationKind kind;
    bool gesture;
    const ShownDocument& shown;
    bool pop_up;
  };
  const Case cases[] = {
      {"window.open on a click", script, true, at_home, true},
      {"window.open by itself", script, false, at_home, false},
      {"target=_blank", link, true, at_home, false},
      {"window.open while visiting", script, true, visiting, false},
      {"window.open before a document", script, true, ShownDocument{}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(
        NavigationDecisions::may_pop_up(
            request("https://idp.test/popup", c.kind, c.gesture, /*new_window=*/true), c.shown),
        c.pop_up)
        << c.what;
  }
  EXPECT_FALSE(NavigationDecisions::may_pop_up(request("https://idp.test/", script, true), at_home))
      << "not a new window";
  EXPECT_TRUE(NavigationDecisions::pop_up_may_start_on(*url::parse("about:blank")));
  EXPECT_TRUE(NavigationDecisions::pop_up_may_start_on(*url::parse("https://idp.test/")));
  EXPECT_FALSE(NavigationDecisions::pop_up_may_start_on(*url::parse("data:text/html,x")));
}

// Action -> response -> commit asks the rule once, at the action: the response and the
// commit reuse its verdict. A redirect is an action of its own.
TEST(NavigationDecisions, TheRuleIsAskedOncePerNavigation) {
  struct Step {
    const char* address;
    NavigationKind kind;
  };
  struct Case {
    const char* what;
    std::vector<Step> actions;  // the last one's address is the one that responds
    int asked;
  };
  const Case cases[] = {
      {"link click", {{"https://app.quillora.test/notes", NavigationKind::link}}, 1},
      {"redirect",
       {{"https://app.quillora.test/sign-in", NavigationKind::link},
        {"https://idp.test/authorize", NavigationKind::redirect}},
       2},
      {"script navigation", {{"https://idp.test/", NavigationKind::script}}, 1},
  };
  for (const auto& c : cases) {
    Fixture fixture;
    for (const Step& step : c.actions)
      fixture.decisions.action(request(step.address, step.kind, true), {});
    const auto& last = request(c.actions.back().address, c.actions.back().kind, true);
    const int after_actions = fixture.counted.asked;
    EXPECT_EQ(after_actions, static_cast<int>(c.actions.size())) << c.what;
    EXPECT_EQ(fixture.decisions.response(last.address, last.target, true, home_page).step,
              ResponseStep::go_on)
        << c.what;
    EXPECT_EQ(fixture.counted.asked, after_actions) << c.what << ": the response asked again";
    fixture.decisions.committed({.uri = last.address, .origin = {}});
    EXPECT_EQ(fixture.counted.asked, c.asked) << c.what << ": the commit asked again";
  }

  // What no action was noted for is asked about once at the step that meets it.
  Fixture fixture;
  const auto unseen = request("https://idp.test/end", NavigationKind::script, false);
  fixture.decisions.response(unseen.address, unseen.target, true, home_page);
  EXPECT_EQ(fixture.counted.asked, 1);
  // An about: document is asked about at its commit, and again when its origin is known.
  fixture.decisions.committed({.uri = "about:blank", .origin = {}});
  fixture.decisions.judge({.uri = "about:blank", .origin = "https://app.quillora.test"});
  EXPECT_EQ(fixture.counted.asked, 3);
}

}  // namespace
}  // namespace quillora::shell
