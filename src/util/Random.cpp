/*
 * Draws from one 64-bit Mersenne Twister, built on first use and guarded by a mutex while it is
 * drawn from or seeded.
 */
#include "util/Random.h"

#include <mutex>
#include <random>

namespace {

struct Generator {
    std::mutex mutex;
    std::mt19937_64 engine{std::random_device{}()};
};

Generator& generator()
{
    static Generator g;
    return g;
}

}

long Random::next()
{
    Generator& g = generator();
    std::lock_guard<std::mutex> lock(g.mutex);
    // Keeping the top 31 bits makes the result non-negative even where long has 32 bits.
    return static_cast<long>(g.engine() >> 33);
}

long Random::below(long n)
{
    return n > 0 ? next() % n : 0;
}

void Random::seed(std::uint64_t value)
{
    Generator& g = generator();
    std::lock_guard<std::mutex> lock(g.mutex);
    g.engine.seed(value);
}
