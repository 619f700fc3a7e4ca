// Uniform, normal and Poisson deviates over std::mt19937_64.
#include "platform/board/SimulatorRandom.h"

#include <cmath>
#include <numbers>

namespace platform::board {

namespace {

// log(k!) exactly for small k, by Stirling's series above (good to about 1e-12).
double LogFactorial(double k)
{
    if (k < 16) {
        double sum = 0;
        for (int i = 2; i <= static_cast<int>(k); ++i)
            sum += std::log(static_cast<double>(i));
        return sum;
    }
    const double n = k + 1;
    const double inv = 1.0 / n;
    const double inv2 = inv * inv;
    return (n - 0.5) * std::log(n) - n + 0.5 * std::log(2 * std::numbers::pi) +
           inv * (1.0 / 12 - inv2 * (1.0 / 360 - inv2 * (1.0 / 1260)));
}

} // namespace

SimulatorRandom::SimulatorRandom(uint64_t seed) : m_engine(seed) {}

double SimulatorRandom::Uniform()
{
    // The top 53 bits of one draw, scaled to [0, 1).
    return static_cast<double>(m_engine() >> 11) * 0x1.0p-53;
}

double SimulatorRandom::Normal()
{
    if (m_hasSpare) {
        m_hasSpare = false;
        return m_spare;
    }
    const double u1 = 1.0 - Uniform(); // (0, 1], so the logarithm is finite
    const double u2 = Uniform();
    const double r = std::sqrt(-2.0 * std::log(u1));
    const double angle = 2.0 * std::numbers::pi * u2;
    m_spare = r * std::sin(angle);
    m_hasSpare = true;
    return r * std::cos(angle);
}

uint64_t SimulatorRandom::Poisson(double mean)
{
    if (!(mean > 0))
        return 0;
    return mean < 10 ? PoissonByMultiplication(mean) : PoissonByRejection(mean);
}

// Small means: count uniforms until their product falls below e^-mean.
uint64_t SimulatorRandom::PoissonByMultiplication(double mean)
{
    const double limit = std::exp(-mean);
    uint64_t k = 0;
    double product = Uniform();
    while (product > limit) {
        ++k;
        product *= Uniform();
    }
    return k;
}

// Larger means: Hoermann's transformed rejection with squeeze (PTRS), exact for
// means of 10 and more.
uint64_t SimulatorRandom::PoissonByRejection(double mean)
{
    const double rootMean = std::sqrt(mean);
    const double logMean = std::log(mean);
    const double b = 0.931 + 2.53 * rootMean;
    const double a = -0.059 + 0.02483 * b;
    const double inverseAlpha = 1.1239 + 1.1328 / (b - 3.4);
    const double vr = 0.9277 - 3.6224 / (b - 2);
    for (;;) {
        const double u = Uniform() - 0.5;
        const double v = Uniform();
        const double us = 0.5 - std::fabs(u);
        const double k = std::floor((2 * a / us + b) * u + mean + 0.43);
        if (us >= 0.07 && v <= vr)
            return static_cast<uint64_t>(k);
        if (k < 0 || (us < 0.013 && v > us))
            continue;
        if (std::log(v) + std::log(inverseAlpha) - std::log(a / (us * us) + b) <=
            -mean + k * logMean - LogFactorial(k))
            return static_cast<uint64_t>(k);
    }
}

} // namespace platform::board
