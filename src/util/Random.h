#pragma once

#include <cstdint>

// The one process-wide source of chance: shuffles, random picks, computer-player ids, pictures.
// Seeded once from the operating system on first use and never reseeded from the clock, so two
// tables dealt in the same second get different cards. Tests call seed() for a repeatable run.
// Safe to call from any thread.
class Random {
public:
    // A non-negative number in [0, 2^31), like lrand48().
    static long next();
    // A number in [0, n) for n > 0; 0 otherwise.
    static long below(long n);
    static void seed(std::uint64_t value);
};
