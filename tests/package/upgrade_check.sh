#!/usr/bin/env bash
# The app's own package upgraded under the running app, as apt does: the package that
# check_package.sh built is installed, a package of the next patch version is built from the
# same tree, and tests/package/upgrade_check.py, in a desktop session and a network
# namespace of its own, starts the installed app, reinstalls the web engine under it, then
# installs the next package under it, and checks each time that the user is told and that
# Restart runs the program now on disk. The package is
# purged afterwards, whatever happened.
#   tests/package/upgrade_check.sh
set -euo pipefail
cd "$(dirname "$0")/../.."

build=build/package
first=$(ls "$build"/quillora-desktop_*_amd64.deb | sort -V | head -n 1)
version=$(dpkg-deb -f "$first" Version)
next="${version%.*}.$((${version##*.} + 1))"
second="$build/quillora-desktop_${next}_amd64.deb"

# Only the program's own files rebuild; the folder is put back to the project's version
# and holds its one package again.
engine=$(mktemp -d /tmp/quillora-engine.XXXXXX)
restore() {
  apt-get purge -y quillora-desktop >/dev/null 2>&1 || true
  rm -f "$second"
  rm -r "$engine"
  cmake -B "$build" -DQUILLORA_VERSION= >/dev/null
}
trap restore EXIT
cmake -B "$build" -DQUILLORA_VERSION="$next" >/dev/null
cmake --build "$build" >/dev/null
(cd "$build" && cpack -G DEB >/dev/null 2>&1)

# The engine's packages at the versions installed, for a reinstall under the running app, as
# unattended upgrades do; where the registry no longer has them, that part is skipped.
for package in libwebkit2gtk-4.1-0 libjavascriptcoregtk-4.1-0; do
  (cd "$engine" && apt-get download "$package=$(dpkg-query -W -f='${Version}' "$package")" \
    >/dev/null 2>&1) || echo "no $package of the installed version in the registry"
done

# Its dependencies come with it here, from the registry; under the running app nothing
# needs fetching.
apt-get install -y --no-install-recommends "./$first" >/dev/null 2>&1
unshare --net sh -c 'ip link set lo up && exec "$@"' sh \
  tests/support/desktop-session -- /usr/bin/python3 tests/package/upgrade_check.py \
  "$version" "./$second" "$next" "$engine"
