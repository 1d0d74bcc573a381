// Two processes saving one file at once (two copies of the app on one network home): no
// save of either fails, and the file is always one of the records whole.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "storage/durable_file.h"

namespace quillora::storage {
namespace {

namespace fs = std::filesystem;

TEST(ConcurrentSaves, NeitherProcessEverFailsTheOthersSave) {
  std::string pattern = (fs::temp_directory_path() / "quillora-two-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path root = pattern;
  const std::string records[] = {std::string(3000, 'a'), std::string(5000, 'b')};
  pid_t children[2];
  for (int which = 0; which < 2; ++which) {
    children[which] = ::fork();
    ASSERT_GE(children[which], 0);
    if (children[which] == 0) {
      int failures = 0;
      for (int save = 0; save < 150; ++save)
        if (!save_durably(root, "focus.json", records[which])) ++failures;
      ::_exit(failures > 100 ? 100 : failures);
    }
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "saves that failed in one process";
  }
  std::ifstream in(root / "focus.json", std::ios::binary);
  const std::string left{std::istreambuf_iterator<char>(in), {}};
  EXPECT_TRUE(left == records[0] || left == records[1]) << left.size() << " bytes";
  fs::remove_all(root);
}

}  // namespace
}  // namespace quillora::storage
