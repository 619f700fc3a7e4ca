// The simulated instrument's random numbers: one 64-bit Mersenne Twister with our own
// uniform, normal (Box-Muller) and Poisson deviates, so that a seed gives the same
// sequence whatever the standard library's distributions do.
#pragma once

#include <cstdint>
#include <random>

namespace platform::board {

class SimulatorRandom {
public:
    explicit SimulatorRandom(uint64_t seed);

    // Uniform on [0, 1).
    double Uniform();
    // Standard normal deviate.
    double Normal();
    // Poisson deviate of the given mean (0 for a mean at or below 0).
    uint64_t Poisson(double mean);

private:
    uint64_t PoissonByMultiplication(double mean);
    uint64_t PoissonByRejection(double mean);

    std::mt19937_64 m_engine;
    bool m_hasSpare = false;
    double m_spare = 0;
};

} // namespace platform::board
