#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test; with --bench also
# what the benchmarks compare the app with (Chromium's app window) and the bundle of
# their heavy page.
# A warm machine skips apt entirely, so repeated runs cost a second. Recommended
# packages come along: the web engine needs them for TLS, media and fonts.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config clang-format
  # the fuzz targets: clang 14 cannot build the project (libstdc++ 12's <expected> needs
  # newer concepts support than it has)
  clang-16 libclang-rt-16-dev
  # libraries
  libgtk-3-dev libwebkit2gtk-4.1-dev libdbusmenu-glib-dev nlohmann-json3-dev libicu-dev
  # the web engine's sandbox
  bubblewrap xdg-dbus-proxy
  libgtk-layer-shell-dev libwayland-dev
  libgtest-dev libgmock-dev libcairo2-dev libgdk-pixbuf-2.0-dev
  # test and headless-session tools
  xvfb xauth openbox xdotool wmctrl x11-utils dbus dbus-x11 imagemagick iproute2
  python3 python3-gi gir1.2-gtk-3.0 gir1.2-webkit2-4.1 libglib2.0-bin
  # what a screen reader reads of the app's widgets (the find bar's match count)
  at-spi2-core gir1.2-atspi-2.0
  # which thread of the app writes its files (the saving tests)
  strace
  # a dictionary for spell checking in the text fields
  hunspell-en-us
  icoutils icnsutils
  # a real tray host (StatusNotifierItem) for the tray tests
  xfce4-panel xfconf
  # window managers that prevent focus stealing, for the activation tests
  xfwm4 mutter
  # a Wayland compositor with the layer shell, its screenshots, and swaybar's tray
  sway grim
  # the Debian package and its checks
  dpkg-dev file lintian desktop-file-utils appstream
)
bench=0
if [[ "${1:-}" == "--bench" ]]; then
  bench=1
  packages+=(chromium)
  # npm for the benchmark's heavy page, unless a Node.js install brought its own
  command -v npm >/dev/null || packages+=(npm)
fi

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

# The benchmark's heavy page: a web app's bundle from the npm registry, kept in the build
# folder (never committed, never fetched at build or run time).
fetch_bench_bundle() {
  local root
  root="$(cd "$(dirname "$0")/.." && pwd)/build/bench-web"
  [[ -f "$root/node_modules/monaco-editor/min/vs/loader.js" ]] && return 0
  mkdir -p "$root"
  npm install --prefix "$root" --no-save --no-audit --no-fund monaco-editor@0.52.2
}

if ((${#missing[@]} == 0)); then
  if ((bench)); then fetch_bench_bundle; fi
  exit 0
fi

if [[ $(id -u) -ne 0 ]]; then
  sudo_cmd=(sudo)
else
  sudo_cmd=()
fi
echo "Installing: ${missing[*]}" >&2
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
if ((bench)); then fetch_bench_bundle; fi
