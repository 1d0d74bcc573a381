// The configuration compiled in for the shell: identity, the setup window, page, icons.
#include <gtest/gtest.h>

#include <string>

#include "app/packaged_config.h"
#include "app/startup.h"
#include "text/unicode.h"

namespace quillora {
namespace {

TEST(PackagedConfig, CarriesTheApplicationsIdentity) {
  const auto config = packaged_config();
  ASSERT_TRUE(config) << config.error().message;
  const auto& identity = config->identity;
  EXPECT_EQ(identity.product_name, "Quillora");
  EXPECT_EQ(identity.version, "0.4.0");
  EXPECT_EQ(identity.identifier, "app.quillora.desktop");
  EXPECT_EQ(identity.package_name, "quillora-desktop");
  EXPECT_TRUE(config->global_script_interface);
}

TEST(PackagedConfig, DeclaresOnlyTheHiddenFixedSizeSetupWindow) {
  const auto config = packaged_config();
  ASSERT_TRUE(config);
  ASSERT_EQ(config->windows.size(), 1u);
  const auto& setup = config->windows[0];
  EXPECT_TRUE(setup.create_at_start);
  const auto& options = setup.options;
  EXPECT_EQ(options.label, "setup");
  EXPECT_EQ(options.address, (shell::PageAddress{shell::PageAddress::Kind::local, "index.html"}));
  EXPECT_EQ(options.title, "My focus right now");
  EXPECT_EQ(options.inner_size, (shell::Size{420, 560}));
  EXPECT_FALSE(options.min_inner_size);
  EXPECT_FALSE(options.resizable);
  EXPECT_FALSE(options.visible);
  EXPECT_EQ(options.placement, shell::Placement::ordinary);
  EXPECT_TRUE(options.hidden_title);
  EXPECT_EQ(options.title_bar_style, shell::TitleBarStyle::transparent);
  EXPECT_FALSE(options.initialization_script);
  // Only the app's own pages stay in `setup`; everything else is handed out.
  ASSERT_TRUE(options.navigation_rule);
  ASSERT_TRUE(options.open_request_handler);
  const auto remote = url::parse("https://app.quillora.test/today");
  const auto local = url::parse("quillora://localhost/index.html");
  ASSERT_TRUE(remote && local);
  EXPECT_EQ(options.navigation_rule({.target = *remote,
                                     .local_page = false,
                                     .kind = shell::NavigationKind::redirect,
                                     .from = local->href,
                                     .inherited_origin = {}}),
            shell::NavigationVerdict::leave);
  EXPECT_EQ(options.navigation_rule({.target = *local,
                                     .local_page = true,
                                     .kind = shell::NavigationKind::script,
                                     .from = {},
                                     .inherited_origin = {}}),
            shell::NavigationVerdict::home);
}

TEST(PackagedConfig, ServesTheSetupPageAndTheIcon) {
  const auto config = packaged_config();
  ASSERT_TRUE(config);
  ASSERT_EQ(config->pages.size(), 1u);
  EXPECT_EQ(config->pages[0].path, "/index.html");
  EXPECT_NE(config->pages[0].content.find("<title>My focus right now</title>"),
            std::string_view::npos);
  EXPECT_TRUE(text::is_valid_utf8(config->pages[0].content));

  EXPECT_EQ(config->icon_files, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png",
                                                          "icons/128x128@2x.png", "icons/icon.icns",
                                                          "icons/icon.ico"}));
  ASSERT_TRUE(config->default_window_icon);
  const auto& icon = *config->default_window_icon;
  EXPECT_EQ(icon.width, 32u);
  EXPECT_EQ(icon.height, 32u);
  ASSERT_EQ(icon.rgba.size(), 4096u);
  // Transparent at the corner, the magenta square opaque inside its 3-pixel inset.
  const auto pixel = [&](int x, int y) {
    return &icon.rgba[static_cast<std::size_t>(y * 32 + x) * 4];
  };
  EXPECT_EQ(pixel(0, 0)[3], 0);
  EXPECT_EQ(pixel(5, 16)[0], 196);
  EXPECT_EQ(pixel(5, 16)[1], 28);
  EXPECT_EQ(pixel(5, 16)[2], 114);
  EXPECT_EQ(pixel(5, 16)[3], 255);
}

TEST(PackagedConfig, BackgroundPeriodsDefaultToTheProgramsRealValues) {
  const StartupOptions options;
  EXPECT_EQ(options.rotation_period, std::chrono::seconds(90));
  EXPECT_EQ(options.stay_on_top_period, std::chrono::seconds(2));
}

}  // namespace
}  // namespace quillora
