#include "shell/sni/host_presence.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace quillora::shell {
namespace {

using enum HostEvent;
using Step = std::pair<HostEvent, HostAction>;

// Each case is a run from start, where the grace after start is already running.
TEST(HostPresence, TellsOnlyWhenAGraceEndsWithoutAHost) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"no host ever", {{lost, HostAction::none}, {grace_over, HostAction::report}}},
      {"no report at all before the grace ends", {{grace_over, HostAction::report}}},
      {"a host late at login",
       {{lost, HostAction::none},
        {seen, HostAction::cancel_grace},
        {grace_over, HostAction::none}}},
      {"a host from the start", {{seen, HostAction::cancel_grace}, {seen, HostAction::none}}},
      {"a panel restarting",
       {{seen, HostAction::cancel_grace},
        {lost, HostAction::start_grace},
        {lost, HostAction::none},
        {seen, HostAction::cancel_grace}}},
      {"a panel gone for good",
       {{seen, HostAction::cancel_grace},
        {lost, HostAction::start_grace},
        {lost, HostAction::none},
        {grace_over, HostAction::report}}},
      {"a panel that keeps crashing is told of once",
       {{seen, HostAction::cancel_grace},
        {lost, HostAction::start_grace},
        {grace_over, HostAction::report},
        {seen, HostAction::none},
        {lost, HostAction::none},
        {grace_over, HostAction::none}}},
      {"a host after the notice changes nothing",
       {{grace_over, HostAction::report}, {seen, HostAction::none}, {lost, HostAction::none}}},
  };
  for (const auto& c : cases) {
    HostPresence presence;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const auto [event, expected] = c.steps[i];
      EXPECT_EQ(step(presence, event), expected) << c.name << ", step " << i;
    }
  }
}

}  // namespace
}  // namespace quillora::shell
