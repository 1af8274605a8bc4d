#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing Column Hop need.
# Safe to run again: it only asks apt for what is not installed yet.
set -euo pipefail

# libbullet-dev names the version of Bullet whose Debian sources scripts/native-deps.sh and
# scripts/web-deps.sh build for both builds; dpkg-dev and xz-utils unpack those sources.
packages=(
  build-essential cmake pkg-config clang-format
  libsdl2-dev libepoxy-dev libglm-dev libbullet-dev libfreetype-dev fonts-dejavu-core
  libsqlite3-dev zlib1g-dev libcurl4-openssl-dev libssl-dev ca-certificates libhiredis-dev
  libboost1.81-dev libicu-dev nlohmann-json3-dev libstb-dev
  libgtest-dev libgmock-dev libbenchmark-dev dpkg-dev xz-utils gzip
)
# The web build: emscripten, node and npm, tclsh for SQLite's single-file source, which
# scripts/web-deps.sh builds beside the rest, brotli for the page's precompressed copies and
# fonttools to trim the page's fonts.
web_packages=(emscripten nodejs tcl brotli fonttools)
# A node of its own may bring its npm; Debian's npm is only for Debian's node.
command -v npm >/dev/null || web_packages+=(npm)
if [ "${1:-}" = "--web" ]; then
  packages+=("${web_packages[@]}")
fi
if [ "${1:-}" = "--test" ]; then
  packages+=(xvfb xauth libgl1-mesa-dri mesa-utils redis-server openssl
    clang-14 libclang-rt-14-dev wrk)
  packages+=("${web_packages[@]}" chromium)
fi

missing=()
for p in "${packages[@]}"; do
  status="$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)"
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get -o DPkg::Lock::Timeout=900 update -qq
"${as_root[@]}" apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
