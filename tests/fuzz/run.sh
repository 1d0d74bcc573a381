#!/usr/bin/env bash
# Runs every fuzzer of a fuzz build over its committed corpus for a while each.
#   tests/fuzz/run.sh BUILD_DIR SECONDS [TARGET ...]
# New inputs go to a scratch folder, so the committed corpora change only by hand; a crash
# leaves its input in the current folder (crash-*) and stops the run with an error.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
seconds=$2
shift 2
targets=("$@")
if ((${#targets[@]} == 0)); then
  targets=(focus_file_fuzz url_fuzz command_args_fuzz menu_id_fuzz tray_texts_fuzz)
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for target in "${targets[@]}"; do
  mkdir -p "$scratch/$target"
  echo "== $target: ${seconds} s" >&2
  status=0
  "$build/tests/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
    -timeout=10 -rss_limit_mb=2048 "$scratch/$target" "$here/corpus/$target" \
    >"$scratch/$target.log" 2>&1 || status=$?
  grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+ +DONE)' \
    "$scratch/$target.log" >&2 || true
  if ((status != 0)); then
    tail -n 60 "$scratch/$target.log" >&2
    echo "$target failed" >&2
    exit 1
  fi
done
