#pragma once
// Under CTest a benchmark runs as a smoke (scripts/bench_smoke.sh sets KORVEL_BENCH_SMOKE): each
// case once, over a hundredth of its fixture, so that its real path runs and its own checks still
// fail the run, without building the plant-sized fixtures its figures are taken on by hand.
#include <algorithm>
#include <cstdlib>

namespace korvel::bench {

inline bool smoke()
{
    static const bool on = std::getenv("KORVEL_BENCH_SMOKE") != nullptr;
    return on;
}

// The iterations a case is registered with: one in a smoke.
inline int iterations(int n) { return smoke() ? 1 : n; }

// A fixture's size: n by hand, a hundredth of it (at least `least`) in a smoke.
inline int sized(int n, int least = 1) { return smoke() ? std::max(least, n / 100) : n; }

} // namespace korvel::bench
