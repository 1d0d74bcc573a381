#!/usr/bin/env bash
# Builds the Debian package: build/package/quillora-desktop_<version>_amd64.deb, a
# Release build against the production web-app address (or QUILLORA_URL when set).
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/package
# The prefix is the package's: the start-at-login entry goes to /etc, not /usr/local/etc.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr
cmake --build "$build"
(cd "$build" && cpack -G DEB)
ls "$build"/quillora-desktop_*.deb
