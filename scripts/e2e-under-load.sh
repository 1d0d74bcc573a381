#!/usr/bin/env bash
# Runs the end-to-end suite as a loaded 2-core machine would: ctest -j2, pinned to two
# CPUs that two busy loops keep busy the whole time, in a network namespace of its own
# (its own loopback, so runs on other CPU pairs can go side by side). Prints ctest's
# summary; the exit status is ctest's.
#   scripts/e2e-under-load.sh CPU,CPU [BUILD_DIR] [CTEST_ARG ...]
set -euo pipefail
cd "$(dirname "$0")/.."

cpus=${1:?usage: e2e-under-load.sh CPU,CPU [BUILD_DIR] [CTEST_ARG ...]}
build=${2:-build/default}
shift $(($# >= 2 ? 2 : 1))

# Each loop leads a process group of its own, stopped with the script. To stop a run,
# signal this script's process group: ctest and the tests' sessions are in it.
busy=()
stop_busy() {
  for group in "${busy[@]}"; do kill -- "-$group" 2>/dev/null || true; done
}
trap stop_busy EXIT
trap 'exit 130' INT TERM
for _ in 1 2; do
  setsid taskset -c "$cpus" sh -c 'exec yes >/dev/null' &
  busy+=($!)
done

status=0
unshare --net -- sh -c 'ip link set lo up && exec "$@"' sh \
  taskset -c "$cpus" ctest --test-dir "$build" -L e2e -j2 --output-on-failure "$@" ||
  status=$?
exit "$status"
