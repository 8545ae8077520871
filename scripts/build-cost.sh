#!/usr/bin/env bash
# What a cold build of the current commit costs: a fresh clone in a temporary folder, configured and
# built from nothing with the compiler cache off, on JOBS parallel jobs (2, as on CI).
# Prints wall time, CPU seconds of the build (user+sys of every compiler, moc and linker run), lines
# of C++ in the commit and CPU-ms per line, then where the time went (from .ninja_log).
#
#   scripts/build-cost.sh [commit]        (default HEAD)
#   JOBS=2                                parallel build jobs
#   CPUS=0,1                              pin the build to these CPUs (taskset), so that a shared
#                                         machine's other load cannot lend the build extra cores
#   KEEP=1                                keep the temporary folder (its path is printed)
#   CMAKE_ARGS="-DKORVEL_PCH=OFF"         extra configure options, to compare settings
#   TESTS=0                               skip the test run that follows the build (by default the
#                                         suite runs on JOBS parallel tests, pinned like the build,
#                                         and its wall time, summed program times and slowest
#                                         programs are printed)
set -euo pipefail
cd "$(dirname "$0")/.."
src=$(pwd)
commit=$(git rev-parse "${1:-HEAD}")
jobs=${JOBS:-2}
work=$(mktemp -d "${TMPDIR:-/tmp}/korvel-build-cost.XXXXXX")
if [[ "${KEEP:-0}" != 1 ]]; then
  trap 'rm -rf "$work"' EXIT
fi

pin=()
if [[ -n "${CPUS:-}" ]]; then
  pin=(taskset -c "$CPUS")
fi

git clone --quiet --no-checkout --shared "$src" "$work/src"
git -C "$work/src" checkout --quiet --detach "$commit"

export CCACHE_DISABLE=1
# shellcheck disable=SC2086
cmake -S "$work/src" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${CMAKE_ARGS:-} >"$work/configure.log"

start=$(date +%s.%N)
if ! /usr/bin/time -f '%U %S' -o "$work/cpu" "${pin[@]}" cmake --build "$work/build" -j"$jobs" >"$work/build.log" 2>&1; then
  tail -40 "$work/build.log"
  echo "build failed (log: $work/build.log)" >&2
  exit 1
fi
end=$(date +%s.%N)

lines=$(git -C "$work/src" ls-files -z -- '*.cpp' '*.cc' '*.h' '*.hpp' | (cd "$work/src" && xargs -0 cat) | wc -l)
read -r user sys <"$work/cpu"

awk -v s="$start" -v e="$end" -v u="$user" -v y="$sys" -v l="$lines" -v c="${commit:0:12}" -v j="$jobs" \
    -v p="${CPUS:-any}" 'BEGIN {
  cpu = u + y
  printf "commit          %s (jobs %s, cpus %s, compiler cache off)\n", c, j, p
  printf "wall time       %.0f s (%.1f min)\n", e - s, (e - s) / 60
  printf "CPU seconds     %.0f (user %.0f, sys %.0f)\n", cpu, u, y
  printf "lines of C++    %d\n", l
  printf "CPU-ms per line %.1f\n", cpu * 1000 / l
}'

# Where the time went: each step's duration from .ninja_log (wall time of the step, which on a
# machine without other load is its CPU time), summed by kind, then the costliest steps.
awk -F'\t' 'NR > 1 && !seen[$1 FS $2 FS $5]++ {
  t = ($2 - $1) / 1000; out = $4
  if (out ~ /cmake_pch\.hxx\.(gch|pch)$/) k = "precompiled headers"
  else if (out ~ /(mocs_compilation|moc_[^\/]*)\.cpp\.o$/ || out ~ /_autogen\/timestamp$/ || out ~ /_autogen\//) k = "moc"
  else if (out ~ /\.o$/ && out ~ /^(tests|bench)\//) k = "compile: tests and benchmarks"
  else if (out ~ /\.o$/) k = "compile: product"
  else if (out ~ /\.a$/) k = "archive"
  else k = "link"
  sum[k] += t; n[k]++; total += t
  steps[out] = t
}
END {
  printf "\nsteps by kind (s, from .ninja_log)\n"
  for (k in sum) printf "  %-32s %7.0f  %4.0f%%  (%d steps)\n", k, sum[k], 100 * sum[k] / total, n[k]
  printf "  %-32s %7.0f\n", "total", total
  printf "\ncostliest steps (s)\n"
  for (o in steps) printf "%.1f\t%s\n", steps[o], o | "sort -rn | head -15 | sed \"s/^/  /\""
}' "$work/build/.ninja_log"

if [[ "${TESTS:-1}" == 1 ]]; then
  tstart=$(date +%s.%N)
  set +e
  QT_QPA_PLATFORM=offscreen "${pin[@]}" ctest --test-dir "$work/build" -j"$jobs" >"$work/test.log" 2>&1
  trc=$?
  set -e
  tend=$(date +%s.%N)
  awk -v s="$tstart" -v e="$tend" -v j="$jobs" -v p="${CPUS:-any}" -v rc="$trc" '
    / Test +#[0-9]+: / { for (i = 1; i <= NF; ++i) if ($i == "sec") { t = $(i - 1); name = $4; sum += t; times[name] = t } }
    /tests passed|tests failed/ { summary = $0 }
    END {
      printf "\ntests           %.0f s wall (%.1f min) on %s parallel tests, cpus %s; programs add up to %.0f s\n", e - s, (e - s) / 60, j, p, sum
      printf "                %s%s\n", summary, rc ? " (ctest exit " rc ")" : ""
      printf "slowest test programs (s)\n"
      for (n in times) printf "%.1f\t%s\n", times[n], n | "sort -rn | head -5 | sed \"s/^/  /\""
    }' "$work/test.log"
fi

if [[ "${KEEP:-0}" == 1 ]]; then
  echo "kept: $work"
fi
