// The app's folders, from the user's XDG folders as GLib reads them.
#include "shell/gtk/process/app_folders.h"

#include <gtest/gtest.h>

#include <optional>

namespace quillora::shell::gtk {
namespace {

namespace fs = std::filesystem;

TEST(AppFolders, EachIsTheAppsFolderInTheUsersOrRefusedWithoutAnAbsoluteConfigFolder) {
  const struct {
    const char* what;
    fs::path config, home;
    std::optional<fs::path> app_config;  // nothing: refused
  } cases[] = {
      {"as given", "/home/u/.config", "/home/u", "/home/u/.config/app.test"},
      {"set elsewhere", "/srv/conf", "/home/u", "/srv/conf/app.test"},
      {"relative, ignored", "conf", "/home/u", "/home/u/.config/app.test"},
      {"relative, and no absolute home", "conf", "home", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const AppFolders folders = app_folders("app.test", {.config = c.config,
                                                        .home = c.home,
                                                        .data = "/home/u/.local/share",
                                                        .cache = "/home/u/.cache",
                                                        .runtime = "/run/user/1000"});
    if (c.app_config) {
      ASSERT_TRUE(folders.config.has_value()) << folders.config.error().message;
      EXPECT_EQ(*folders.config, *c.app_config);
    } else {
      ASSERT_FALSE(folders.config.has_value());
      EXPECT_EQ(folders.config.error().message, "no absolute configuration folder");
    }
    EXPECT_EQ(folders.data, "/home/u/.local/share/app.test");
    EXPECT_EQ(folders.cache, "/home/u/.cache/app.test");
    EXPECT_EQ(folders.runtime, "/run/user/1000/app.test");
  }
}

TEST(AppFolders, ThePrivateOnesAreConfigurationWhenThereIsOneDataAndCache) {
  const UserFolders user{
      .config = "/c", .home = "/h", .data = "/d", .cache = "/k", .runtime = "/r"};
  EXPECT_EQ(private_folders(app_folders("id", user)),
            (std::vector<fs::path>{"/c/id", "/d/id", "/k/id"}));
  UserFolders no_config = user;
  no_config.config = "c";
  no_config.home = "h";
  EXPECT_EQ(private_folders(app_folders("id", no_config)),
            (std::vector<fs::path>{"/d/id", "/k/id"}));
}

}  // namespace
}  // namespace quillora::shell::gtk
