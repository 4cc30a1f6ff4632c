#!/usr/bin/env bash
# Builds Quarnix and plays it, or runs every test. Installs missing Debian packages first.
#   ./run.sh play     build and start the game
#   ./run.sh test     build and run every test
#   ./run.sh bench    build and run the benchmarks and the whole-process measurements
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake ninja-build g++ qt6-base-dev libsdl2-dev googletest libgtest-dev libbenchmark-dev
          libx11-dev libxtst-dev libxcb-xkb-dev libxkbcommon-dev pkg-config
          xvfb xdotool x11-xserver-utils x11-xkb-utils
          fonts-yanone-kaffeesatz fonts-liberation2 fonts-urw-base35 fonts-dejavu-core)

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages: ${missing[*]}" >&2
    echo "Install them with: sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
}

build() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build build
}

case "${1:-play}" in
  play)
    install_missing
    build
    exec build/bin/quarnix
    ;;
  test)
    install_missing
    build
    ctest --test-dir build --output-on-failure -j "$(nproc)"
    ;;
  bench)
    install_missing
    build -DQUARNIX_BENCH=ON
    build/bin/quarnix-bench
    bench/measure.sh build
    ;;
  *)
    echo "usage: $0 [play|test|bench]" >&2
    exit 2
    ;;
esac
