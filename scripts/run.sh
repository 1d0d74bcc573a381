#!/usr/bin/env bash
# Installs what is missing, builds, and launches Quillora Desktop.
# On a machine without a display it starts a private desktop session (a virtual X
# server, openbox and a session bus), launches the app there, saves a screenshot
# once its window is up, prints the screenshot's path and stops everything again.
set -euo pipefail
cd "$(dirname "$0")/.."

app=build/default/quillora-desktop

scripts/install-deps.sh
cmake --preset default
cmake --build --preset default --target quillora-desktop

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  exec "$app"
fi

shot="$(mktemp -d /tmp/quillora-run.XXXXXX)/screenshot.png"
echo "No display: running Quillora Desktop in a virtual X session." >&2
tests/support/desktop-session -- scripts/screenshot-in-session.sh "$app" "$shot"
echo "$shot"
