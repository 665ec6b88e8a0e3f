#pragma once

#include <algorithm>
#include <cstdio>
#include <vector>

/** The value below which p per cent of the sorted values lie. */
inline double percentile (const std::vector<double>& sorted, double p)
{
    return sorted[(size_t) std::min ((double) sorted.size() - 1, p / 100.0 * (double) sorted.size())];
}

/** Prints whether the 99th percentile of the sorted times (ms) stays under the goal. */
inline void printP99Goal (const std::vector<double>& sorted, double goalMs)
{
    const auto p99 = percentile (sorted, 99);
    std::printf ("goal p99 < %.0f ms: %s\n", goalMs, p99 < goalMs ? "met" : "missed");
}
