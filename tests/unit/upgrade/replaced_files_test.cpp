// The files a running process maps, read from /proc/PID/maps, and whether the disk still
// holds them: what a package upgrade under the running app looks like.
#include "upgrade/replaced_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace quillora::upgrade {
namespace {

constexpr const char* webkit = "/usr/lib/x86_64-linux-gnu/libwebkit2gtk-4.1.so.0.19.9";
constexpr const char* jsc = "/usr/lib/x86_64-linux-gnu/libjavascriptcoregtk-4.1.so.0.8.9";
constexpr const char* helper = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/WebKitWebProcess";

const std::vector<std::string_view> engine = {"libwebkit2gtk-4.1.so",
                                              "libjavascriptcoregtk-4.1.so"};

// A look-up that knows the files given, and nothing else.
LookUp disk(std::map<std::string, FileStatus> files) {
  return [files = std::move(files)](const std::string& path) -> std::optional<FileStatus> {
    const auto found = files.find(path);
    if (found == files.end()) return std::nullopt;
    return found->second;
  };
}

TEST(MappedFiles, ReadsEachFileOnceWithItsDeviceAndInodeAndLeavesTheRestOut) {
  const std::string maps =
      "55d0c0a00000-55d0c0a80000 r--p 00000000 fe:00 131095                     "
      "/usr/bin/quillora-desktop\n"
      "55d0c0a80000-55d0c0c00000 r-xp 00080000 fe:00 131095                     "
      "/usr/bin/quillora-desktop\n"
      "55d0c2000000-55d0c2400000 rw-p 00000000 00:00 0                          [heap]\n"
      "7f0000000000-7f0000100000 r--p 00000000 fe:00 14885450                   " +
      std::string(webkit) +
      " (deleted)\n"
      "7f0000100000-7f0000200000 r--p 00000000 103:02 77                        /path with "
      "spaces/lib.so\n"
      "7f0000200000-7f0000300000 rw-s 00000000 00:01 1025                       /memfd:wayland-shm "
      "(deleted)\n"
      "7f0000300000-7f0000400000 rw-p 00000000 00:00 0 \n"
      "7ffd00000000-7ffd00021000 rw-p 00000000 00:00 0                          [stack]\n"
      "not a line at all\n"
      "7f0000500000-7f0000600000 r--p 00000000 zz:00 5                          /bad/device\n"
      "7f0000600000-7f0000700000 r--p 00000000 fe:00 6                          /no/newline/at/end";
  const std::vector<MappedFile> expected = {
      {"/usr/bin/quillora-desktop", {makedev(0xfe, 0x00), 131095}, false},
      {webkit, {makedev(0xfe, 0x00), 14885450}, true},
      {"/path with spaces/lib.so", {makedev(0x103, 0x02), 77}, false},
      {"/memfd:wayland-shm", {makedev(0x00, 0x01), 1025}, true},
      {"/no/newline/at/end", {makedev(0xfe, 0x00), 6}, false},
  };
  EXPECT_EQ(mapped_files(maps), expected);
  EXPECT_TRUE(mapped_files("").empty());
}

TEST(MappedFiles, TheDeviceNumbersAreThoseStatGives) {
  std::ifstream in("/proc/self/maps");
  std::stringstream text;
  text << in.rdbuf();
  const auto files = mapped_files(text.str());
  ASSERT_FALSE(files.empty());
  int compared = 0;
  for (const MappedFile& file : files) {
    struct stat status {};
    if (file.deleted || ::stat(file.path.c_str(), &status) != 0) continue;
    EXPECT_EQ(file.id, (FileId{status.st_dev, status.st_ino})) << file.path;
    ++compared;
  }
  EXPECT_GT(compared, 0);
}

TEST(ReplacedOnDisk, TheEnginesMappedLibrariesAndItsHelper) {
  const FileId webkit_id{makedev(0xfe, 0), 100};
  const FileId jsc_id{makedev(0xfe, 0), 200};
  const FileId helper_id{makedev(0xfe, 0), 300};
  const std::vector<MappedFile> running = {
      {"/usr/lib/x86_64-linux-gnu/libglib-2.0.so.0.7400.7", {makedev(0xfe, 0), 50}, true},
      {webkit, webkit_id, false},
      {jsc, jsc_id, false},
  };
  struct Case {
    const char* what;
    std::vector<MappedFile> mapped;
    std::map<std::string, FileStatus> on_disk;
    std::optional<std::string> libraries;  // what replaced_mapping says
    std::optional<std::string> program;    // what replaced_program says of the helper
  };
  const std::map<std::string, FileStatus> as_at_start = {
      {webkit, {webkit_id, false}}, {jsc, {jsc_id, false}}, {helper, {helper_id, true}}};
  auto with = [&](std::string path, FileStatus status) {
    auto files = as_at_start;
    files[path] = status;
    return files;
  };
  auto without = [&](const std::string& path) {
    auto files = as_at_start;
    files.erase(path);
    return files;
  };
  std::vector<MappedFile> jsc_deleted = running;
  jsc_deleted[2].deleted = true;
  const std::vector<Case> cases = {
      // Another library replaced (GLib here) is not the engine's.
      {"nothing replaced", running, as_at_start, std::nullopt, std::nullopt},
      {"a library unlinked: the kernel says deleted", jsc_deleted, as_at_start,
       std::string(jsc) + " was replaced on disk", std::nullopt},
      {"another file at a library's name", running, with(webkit, {{makedev(0xfe, 0), 101}, false}),
       std::string(webkit) + " was replaced on disk", std::nullopt},
      {"the same inode through another device (an overlay)", running,
       with(webkit, {{makedev(0, 42), 100}, false}), std::nullopt, std::nullopt},
      {"a library's name that cannot be looked at", running, without(webkit), std::nullopt,
       std::nullopt},
      {"the helper missing", running, without(helper), std::nullopt,
       std::string(helper) + " is missing"},
      {"the helper no longer executable", running, with(helper, {helper_id, false}), std::nullopt,
       std::string(helper) + " cannot be run"},
      {"another file at the helper's name (an upgrade half unpacked, a bind mount)", running,
       with(helper, {{makedev(0, 42), 7}, true}), std::nullopt,
       std::string(helper) + " was replaced on disk"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    const LookUp look_up = disk(test.on_disk);
    EXPECT_EQ(replaced_mapping(test.mapped, engine, look_up), test.libraries);
    EXPECT_EQ(replaced_program(helper, helper_id, look_up), test.program);
  }
}

}  // namespace
}  // namespace quillora::upgrade
