#!/usr/bin/env bash
# Launches the built app inside a running desktop session (see tests/support/desktop-session),
# waits for its main window, saves a screenshot of the screen to the given path and ends the
# app again. Used by scripts/run.sh on machines without a display.
#   screenshot-in-session.sh APP SCREENSHOT
set -euo pipefail
app=$1
shot=$2
"$app" >/dev/null 2>&1 &
pid=$!
for _ in $(seq 120); do
  if xdotool search --onlyvisible --pid "$pid" --name '^Quillora$' >/dev/null 2>&1; then break; fi
  kill -0 "$pid" 2>/dev/null || { echo "quillora-desktop ended early" >&2; exit 1; }
  sleep 0.5
done
sleep 3  # let the pages draw
import -window root "$shot"
kill "$pid"
wait "$pid" 2>/dev/null || true
