// `--version` names the package and its version, from the one place the version lives.
#include "app/version_option.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/packaged_config.h"

namespace quillora {
namespace {

TEST(VersionOption, OnlyWhenAskedFor) {
  const std::vector<const char*> asked = {"quillora-desktop", "--action=open", "--version"};
  EXPECT_EQ(version_option(static_cast<int>(asked.size()), asked.data()),
            "quillora-desktop " + app_identity().version);
  const std::vector<const char*> not_asked = {"quillora-desktop", "--versions", "version"};
  EXPECT_EQ(version_option(static_cast<int>(not_asked.size()), not_asked.data()), std::nullopt);
}

}  // namespace
}  // namespace quillora
