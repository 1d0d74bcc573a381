// The launcher's activation token becomes the startup id GTK passes on and presents with,
// without replacing one the launcher set as well, and never stays for the programs we start.
#include "shell/gtk/process/activation_token.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quillora::shell::gtk {
namespace {

std::optional<std::string> variable(const char* name) {
  const char* value = g_getenv(name);
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

void set_variable(const char* name, const std::optional<std::string>& value) {
  if (value)
    g_setenv(name, value->c_str(), TRUE);
  else
    g_unsetenv(name);
}

TEST(ActivationToken, BecomesTheStartupIdOnce) {
  const auto token_before = variable("XDG_ACTIVATION_TOKEN");
  const auto startup_before = variable("DESKTOP_STARTUP_ID");
  const struct {
    std::optional<std::string> token, startup_id, expected_startup_id;
  } cases[] = {
      {"wayland-token", std::nullopt, "wayland-token"},
      {"wayland-token", "launcher_TIME42", "launcher_TIME42"},  // the launcher set both
      {"", std::nullopt, std::nullopt},                         // an empty token is none
      {std::nullopt, std::nullopt, std::nullopt},
      {std::nullopt, "launcher_TIME42", "launcher_TIME42"},
  };
  for (const auto& c : cases) {
    set_variable("XDG_ACTIVATION_TOKEN", c.token);
    set_variable("DESKTOP_STARTUP_ID", c.startup_id);
    adopt_activation_token();
    EXPECT_EQ(variable("DESKTOP_STARTUP_ID"), c.expected_startup_id) << c.token.value_or("(unset)");
    EXPECT_EQ(variable("XDG_ACTIVATION_TOKEN"), std::nullopt) << c.token.value_or("(unset)");
  }
  set_variable("XDG_ACTIVATION_TOKEN", token_before);
  set_variable("DESKTOP_STARTUP_ID", startup_before);
}

}  // namespace
}  // namespace quillora::shell::gtk
