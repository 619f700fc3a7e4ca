// Side-by-side ratios for the benchmark programs: a measured piece of work against its
// reference, run in alternation so that both see the same load on a shared machine, and
// the median of the per-round ratios printed as "ratio NAME VALUE goal GOAL".
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <ctime>
#include <vector>

namespace benchratio {

// The wall clock, for work that may wait (on the disk, on another process).
struct WallClock {
    static double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }
};

// The processor time of the calling thread, in the program and in the system on its
// behalf, for work that waits on nothing: unlike the wall clock it leaves out the time the
// thread waits for a processor while other programs load the machine.
struct ThreadCpuClock {
    static double Now()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
    }
};

template <typename Clock = WallClock, typename F>
double Seconds(F&& work)
{
    const double start = Clock::Now();
    work();
    return Clock::Now() - start;
}

// The medians over rounds of subject's time divided by each reference's time, the
// references and then the subject run in turn in each round; one untimed run of each
// first warms caches and allocators.
template <typename Clock = WallClock, typename Subject, typename... References>
std::array<double, sizeof...(References)> MedianRatios(int rounds, Subject&& subject, References&&... references)
{
    subject();
    (references(), ...);
    std::array<std::vector<double>, sizeof...(References)> ratios;
    for (int r = 0; r < rounds; ++r) {
        const std::array<double, sizeof...(References)> referenceTimes = {Seconds<Clock>(references)...};
        const double measured = Seconds<Clock>(subject);
        for (std::size_t i = 0; i < referenceTimes.size(); ++i)
            ratios[i].push_back(measured / std::max(referenceTimes[i], 1e-9));
    }
    std::array<double, sizeof...(References)> medians{};
    for (std::size_t i = 0; i < ratios.size(); ++i) {
        std::sort(ratios[i].begin(), ratios[i].end());
        medians[i] = ratios[i][ratios[i].size() / 2];
    }
    return medians;
}

template <typename Clock = WallClock, typename Subject, typename Reference>
double MedianRatio(Subject&& subject, Reference&& reference, int rounds)
{
    return MedianRatios<Clock>(rounds, subject, reference)[0];
}

inline void Print(const char* name, double value, double goal)
{
    std::printf("ratio %s %.2f goal %.2f\n", name, value, goal);
    std::fflush(stdout);
}

} // namespace benchratio
