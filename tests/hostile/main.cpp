// Runs the hostile-environment tests in a mount namespace of their own, where they may
// mount small file systems (read-only, nearly full) without touching the machine's. Needs
// root; without it every test skips.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>

#include "hostile/mounts.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Before any thread exists: a process with threads cannot leave its mount namespace.
  quillora::hostile::can_mount = ::unshare(CLONE_NEWNS) == 0 &&
                                 ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  return RUN_ALL_TESTS();
}
