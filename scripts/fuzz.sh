#!/usr/bin/env bash
# Builds the libFuzzer harnesses of fuzz/ with clang in a folder of their own and runs each one for
# SECONDS (default 60), one after the other. Each keeps its corpus under the build folder, seeded
# from the tests' fixtures; a crash stops the run with the harness's report and its input.
# BUILD_DIR (default build-fuzz), JOBS (default 3) and FUZZERS (names, default all) may be set.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-60}
BUILD=${BUILD_DIR:-build-fuzz}
JOBS=${JOBS:-3}
CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEL_FUZZ=ON >/dev/null
cmake --build "$BUILD" -j"$JOBS" --target korvel_fuzzers

seeds() {
  case "$1" in
    xml_nfe400) echo tests/fixtures/nfe tests/fixtures/nfe200 tests/fixtures/nfe310 ;;
    xml_cte200) echo tests/fixtures/cte ;;
    cnab_return) echo tests/fixtures/cnab ;;
    sql_front) echo fuzz/seeds/sql ;;
    formats) echo fuzz/seeds/formats ;;
    plsql_block) echo fuzz/seeds/plsql ;;
    soap_reply) echo fuzz/seeds/soap ;;
    json_reply) echo fuzz/seeds/json ;;
    manager_reply) echo fuzz/seeds/manager ;;
  esac
}
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/sanitize.supp:print_suppressions=0"
for name in ${FUZZERS:-xml_nfe400 xml_cte200 cnab_return sql_front formats plsql_block soap_reply json_reply manager_reply}; do
  corpus="$BUILD/corpus/$name"
  mkdir -p "$corpus" "$BUILD/crashes/$name"
  for dir in $(seeds "$name"); do
    find "$dir" -maxdepth 1 -type f ! -name '*.py' -exec cp -n {} "$corpus/" \;
  done
  echo "== $name: $SECONDS_EACH s"
  log="$BUILD/crashes/$name/last.log"
  rc=0
  "$BUILD/fuzz/fuzz_$name" -max_total_time="$SECONDS_EACH" -timeout=20 -rss_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="$BUILD/crashes/$name/" "$corpus" >"$log" 2>&1 || rc=$?
  grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|stat::new_units_added)' "$log" || true
  if [ "$rc" -ne 0 ]; then
    grep -E -A30 '==[0-9]+==ERROR|runtime error|Test unit written' "$log" | head -60 >&2 || true
    echo "$name failed: see $log" >&2
    exit 1
  fi
  echo "corpus: $(find "$corpus" -type f | wc -l) inputs"
done
