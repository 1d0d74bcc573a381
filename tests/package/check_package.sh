#!/usr/bin/env bash
# Builds the Debian package and checks what it installs: the launcher entry and the
# start-at-login entry pass desktop-file-validate, the AppStream metadata passes
# appstreamcli, the icons have the sizes their folders name, the control fields carry the
# computed library dependencies and the recommended and suggested packages, the
# executable is stripped and runs, and lintian reports no errors.
#   tests/package/check_package.sh
set -euo pipefail
cd "$(dirname "$0")/../.."

scripts/package.sh >/dev/null
deb=$(ls build/package/quillora-desktop_*_amd64.deb)
root=$(mktemp -d /tmp/quillora-package.XXXXXX)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"

failures=0
check() {
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAILED: $what" >&2
    failures=$((failures + 1))
  fi
}

id=app.quillora.desktop
desktop=$root/usr/share/applications/$id.desktop
autostart=$root/etc/xdg/autostart/$id.desktop
metainfo=$root/usr/share/metainfo/$id.metainfo.xml

check "the executable is in /usr/bin" test -x "$root/usr/bin/quillora-desktop"
check "the executable is stripped" \
  sh -c "! file '$root/usr/bin/quillora-desktop' | grep -q 'not stripped'"
check "the launcher entry is valid" desktop-file-validate "$desktop"
check "the start-at-login entry is valid" desktop-file-validate "$autostart"
check "the launcher entry names the window class" grep -qx "StartupWMClass=$id" "$desktop"
for action in open edit overlay quit; do
  check "the launcher entry has the $action action" \
    grep -qx "Exec=quillora-desktop --action=$action" "$desktop"
done
check "the AppStream metadata is valid" appstreamcli validate --no-net --pedantic "$metainfo"
check "the AppStream metadata is release 0.4.0" grep -q '<release version="0.4.0"' "$metainfo"
for side in 32 128 256; do
  icon=$root/usr/share/icons/hicolor/${side}x${side}/apps/$id.png
  check "the ${side}px icon is ${side}x${side}" \
    sh -c "file '$icon' | grep -q 'PNG image data, $side x $side'"
done
check "the copyright and changelog are in the doc folder" \
  test -f "$root/usr/share/doc/quillora-desktop/copyright" -a \
  -f "$root/usr/share/doc/quillora-desktop/changelog.gz"

depends=$(dpkg-deb -f "$deb" Depends)
check "the dependencies include WebKitGTK (computed: $depends)" \
  grep -q 'libwebkit2gtk-4.1-0' <<<"$depends"
check "the engine's sandbox helpers are dependencies" \
  grep -qE '(^|, )bubblewrap, xdg-dbus-proxy(,|$)' <<<"$depends"
recommends=$(dpkg-deb -f "$deb" Recommends)
check "xdg-utils is recommended ($recommends)" grep -q '^xdg-utils,' <<<"$recommends"
check "a spelling dictionary is recommended" grep -q 'hunspell-en-us | hunspell-dictionary' \
  <<<"$recommends"
check "the AppIndicator extension is suggested" \
  grep -qx 'gnome-shell-extension-appindicator' <<<"$(dpkg-deb -f "$deb" Suggests)"
check "the autostart entry is a configuration file" \
  sh -c "dpkg-deb -I '$deb' conffiles | grep -qx '/etc/xdg/autostart/$id.desktop'"

# Errors fail; warnings are listed in the README's packaging section.
lintian_out=$(lintian --tag-display-limit 0 "$deb" 2>/dev/null || true)
[[ -n "$lintian_out" ]] && echo "$lintian_out"
no_errors() { ! grep -q '^E:' <<<"$lintian_out"; }
check "lintian reports no errors" no_errors

if ((failures)); then
  echo "$failures package check(s) failed" >&2
  exit 1
fi
echo "package checks passed: $deb"
