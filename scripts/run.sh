#!/usr/bin/env bash
# The main job: installs what the build needs, builds, and runs the host program on the embedded
# demo database (created with demo data when absent: the job asks for the demo explicitly). Without
# a display the window is drawn offscreen and written to a PNG beside the database. Extra arguments
# go to korvel-host.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=$(grep -v '^#' .ci/packages.txt)
if ! dpkg -s $PACKAGES >/dev/null 2>&1; then
  SUDO=""; [ "$(id -u)" = 0 ] || SUDO=sudo
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends $PACKAGES >/dev/null
fi

BUILD=${BUILD_DIR:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target korvel-host korvel_module

DATA=${KORVEL_DATA_DIR:-$HOME/.local/share/korvel}
mkdir -p "$DATA"
# The demo is made for its clerk Ana Souza: her screen rights, cost objects and employee record.
ARGS=(--db "$DATA/demo.db" --demo --user ANA.SOUZA)
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export QT_QPA_PLATFORM=offscreen
  ARGS+=(--screenshot "$DATA/screen.png")
fi
exec "$BUILD/korvel-host" "${ARGS[@]}" "$@"
