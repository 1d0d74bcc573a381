#include "shell/gtk/process/system_opener.h"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "shell/gtk/glib/glib_handles.h"

namespace quillora::shell::gtk {
namespace {

// A descriptor number the opener must not inherit; high enough that the shell running
// the stand-in opener never uses it itself.
constexpr int leaked_descriptor = 200;
// The umask the user started the app with, for the tests that are not about it.
constexpr mode_t user_umask = 022;

// Puts a stand-in opener first on PATH. It writes its argument count and arguments, each
// ended by NUL, to `arguments`, the names of its open descriptors to `descriptors` and
// its umask to `umask`.
class SystemOpener : public testing::Test {
 protected:
  void SetUp() override {
    GError* raw_error = nullptr;
    GCharPtr dir(g_dir_make_tmp("quillora-opener-XXXXXX", &raw_error));
    GErrorPtr error(raw_error);
    ASSERT_NE(dir, nullptr) << describe(error.get());
    dir_ = dir.get();
    arguments_ = dir_ + "/arguments";
    descriptors_ = dir_ + "/descriptors";
    umask_ = dir_ + "/umask";
    const std::string script = dir_ + "/" + system_opener;
    {
      std::ofstream out(script);
      out << "#!/bin/bash\n"
          << "ls -l /proc/$$/fd > '" << descriptors_ << "'\n"
          << "umask > '" << umask_ << "'\n"
          << "printf '%s\\0' \"$#\" \"$@\" > '" << arguments_ << ".part'\n"
          << "mv '" << arguments_ << ".part' '" << arguments_ << "'\n";
    }
    ASSERT_EQ(g_chmod(script.c_str(), 0700), 0);
    const char* path = g_getenv("PATH");
    if (path != nullptr) saved_path_ = path;
    g_setenv("PATH", (dir_ + ":" + saved_path_).c_str(), TRUE);
  }

  void TearDown() override {
    g_setenv("PATH", saved_path_.c_str(), TRUE);
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }

  static bool alive(GPid pid) { return std::filesystem::exists("/proc/" + std::to_string(pid)); }

  // Iterates the default main context, which holds the opener's child watch, until the
  // child is reaped: until then it stays in /proc, as a zombie once it has ended.
  static bool reaped(GPid pid) {
    const gint64 deadline = g_get_monotonic_time() + 20 * G_USEC_PER_SEC;
    while (alive(pid) && g_get_monotonic_time() < deadline)
      if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2000);
    return !alive(pid);
  }

  static std::string read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // The count and the arguments the stand-in received, in order.
  std::vector<std::string> received() const {
    std::vector<std::string> fields;
    const std::string text = read(arguments_);
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1)
      fields.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "unterminated field";
    return fields;
  }

  std::string dir_;
  std::string arguments_;
  std::string descriptors_;
  std::string umask_;
  std::string saved_path_;
};

// The address reaches the opener as one argument, exactly as given: no shell between may
// split it, expand it or read it as an option.
TEST_F(SystemOpener, AHostileAddressArrivesAsExactlyOneUnchangedArgument) {
  // Every command a shell could find in these only touches a file of the test's own.
  const std::string marker = dir_ + "/touched";
  const std::string touch = "touch " + marker;
  const std::vector<std::string> uris = {
      "https://example.com/a b c",
      "https://example.com/?q='quoted' \"double\"",
      "https://example.com/$(" + touch + ")",
      "https://example.com/`" + touch + "`",
      "https://example.com/;" + touch,
      "--help",
      "-e https://example.com/",
      "https://example.com/|" + touch,
      "https://example.com/?a=1&b=2 & " + touch,
      "https://example.com/\n" + touch,
      "$HOME ~ * ?",
  };
  for (const auto& uri : uris) {
    std::filesystem::remove(arguments_);
    const auto pid = start_opener(system_opener, uri, user_umask);
    ASSERT_TRUE(pid) << uri << ": " << pid.error().message;
    ASSERT_TRUE(reaped(*pid)) << uri;
    EXPECT_EQ(received(), (std::vector<std::string>{"1", uri})) << uri;
  }
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(SystemOpener, TheChildIsReapedOnTheMainContext) {
  const auto pid = start_opener(system_opener, "https://example.com/", user_umask);
  ASSERT_TRUE(pid) << pid.error().message;
  EXPECT_GT(*pid, 0);
  EXPECT_TRUE(reaped(*pid)) << "process " << *pid << " was never reaped";
  EXPECT_TRUE(std::filesystem::exists(arguments_));
}

// The opener lives on after the app and gets none of its descriptors (sockets, the
// session bus, files); its input is empty.
TEST_F(SystemOpener, TheChildGetsOnlyTheStandardDescriptors) {
  const int file = g_open("/dev/zero", O_RDONLY, 0);
  ASSERT_GE(file, 0);
  ASSERT_EQ(dup2(file, leaked_descriptor), leaked_descriptor);  // dup2 clears close-on-exec
  close(file);
  const auto pid = start_opener(system_opener, "https://example.com/", user_umask);
  close(leaked_descriptor);
  ASSERT_TRUE(pid) << pid.error().message;
  ASSERT_TRUE(reaped(*pid));
  const std::string listing = read(descriptors_);
  ASSERT_NE(listing.find(" 0 -> "), std::string::npos) << listing;
  EXPECT_NE(listing.find(" 0 -> /dev/null"), std::string::npos) << listing;
  EXPECT_EQ(listing.find(" " + std::to_string(leaked_descriptor) + " -> "), std::string::npos)
      << listing;
  EXPECT_EQ(listing.find("/dev/zero"), std::string::npos) << listing;
}

// The app keeps its own files private with umask 077; a browser the opener starts makes
// the user's downloads with the umask the user chose.
TEST_F(SystemOpener, TheChildGetsTheUsersUmaskNotTheApps) {
  const mode_t apps = ::umask(077);
  for (const mode_t users : {mode_t{022}, mode_t{002}, mode_t{027}}) {
    const auto pid = start_opener(system_opener, "https://example.com/", users);
    ASSERT_TRUE(pid) << pid.error().message;
    ASSERT_TRUE(reaped(*pid));
    EXPECT_EQ(std::stoi(read(umask_), nullptr, 8), static_cast<int>(users)) << read(umask_);
  }
  EXPECT_EQ(::umask(apps), 077u) << "the app's own umask is left alone";
}

TEST_F(SystemOpener, AMissingProgramIsAnError) {
  const auto pid = start_opener("quillora-no-such-opener", "https://example.com/", user_umask);
  ASSERT_FALSE(pid);
  EXPECT_FALSE(pid.error().message.empty());
}

}  // namespace
}  // namespace quillora::shell::gtk
