// Side-by-side ratios for the benchmark programs: a measured piece of work against its
// reference, run in alternation so that both see the same load on a shared machine, and
// the median of the per-round ratios printed as "ratio NAME VALUE goal GOAL".
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace benchratio {

template <typename F>
double Seconds(F&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The median over rounds of subject's time divided by reference's time; one untimed
// run of each first warms caches and allocators.
template <typename Subject, typename Reference>
double MedianRatio(Subject&& subject, Reference&& reference, int rounds)
{
    subject();
    reference();
    std::vector<double> ratios;
    for (int r = 0; r < rounds; ++r) {
        const double reference1 = Seconds(reference);
        const double measured = Seconds(subject);
        ratios.push_back(measured / std::max(reference1, 1e-9));
    }
    std::sort(ratios.begin(), ratios.end());
    return ratios[ratios.size() / 2];
}

inline void Print(const char* name, double value, double goal)
{
    std::printf("ratio %s %.2f goal %.2f\n", name, value, goal);
    std::fflush(stdout);
}

} // namespace benchratio
