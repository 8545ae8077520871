#!/usr/bin/env bash
# Runs a benchmark binary once through every case, with the least time the library allows, so that
# a benchmark that no longer works fails the test run instead of rotting unseen. A case that reports
# an error fails it as a crash does. KORVEL_BENCH_SMOKE tells the benchmark so: each case then runs
# once, over a small fixture (bench/smoke.h).
#
#   scripts/bench_smoke.sh BINARY
set -euo pipefail
out=$(mktemp "${TMPDIR:-/tmp}/bench_smoke.XXXXXX.json")
trap 'rm -f "$out"' EXIT
export KORVEL_BENCH_SMOKE=1
"$1" --benchmark_min_time=0 --benchmark_format=console --benchmark_out="$out" --benchmark_out_format=json
if grep -q '"error_occurred": true' "$out"; then
    echo "bench_smoke: a case of $1 reported an error:" >&2
    grep -B3 -A2 '"error_occurred": true' "$out" >&2
    exit 1
fi
