#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the whole suite, then the unit
# and program tests under AddressSanitizer and UndefinedBehaviorSanitizer, and the program
# tests under ThreadSanitizer, a short crash-consistency soak, the Debian package's checks,
# and every fuzz target for a few seconds over its corpus.
# Arguments go to the first ctest run.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

cmake --preset default
cmake --build --preset default
ctest --preset default "$@"

# The app killed at random moments, 30 times: the focus file stays whole and current.
tests/support/desktop-session -- /usr/bin/python3 tests/soak/kill_soak.py \
  --app build/default/tests/e2e/quillora-desktop-e2e --kills 30

# The Debian package: built, unpacked and checked as lintian and the desktop's tools do.
tests/package/check_package.sh
# The same package upgraded by apt under the running app, and the app restarted into it.
tests/package/upgrade_check.sh

# The sanitizer builds make only what their tests need.
cmake --preset asan
cmake --build --preset asan --target base_test text_test focus_test url_test upgrade_test shell_test \
  program_unit_test program_test hostile_test web_address_test shell_gtk_test storage_test
ctest --preset asan

cmake --preset tsan
cmake --build --preset tsan --target program_test hostile_test
ctest --preset tsan

cmake --preset fuzz
cmake --build --preset fuzz
tests/fuzz/run.sh build/fuzz 10
