#!/usr/bin/env bash
# Builds everything and runs every test binary through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD_DIR:-build}
# CI's one cold build goes without debug information (a third less compile time) and at -O1.
debug=ON; optimize=-O2; [ "${CI:-}" = true ] && { debug=OFF; optimize=-O1; }
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEL_DEBUG_INFO="${KORVEL_DEBUG_INFO:-$debug}" \
  -DKORVEL_OPTIMIZE="${KORVEL_OPTIMIZE:-$optimize}" >/dev/null
cmake --build "$BUILD" -j"$(nproc)"
# CTest starts the tests' database server and stops it; should ctest itself be stopped, it goes here.
trap 'bash scripts/pg_cluster.sh stop "$BUILD" >/dev/null 2>&1 || true' EXIT
QT_QPA_PLATFORM=offscreen ctest --test-dir "$BUILD" --output-on-failure -j"$(nproc)"
