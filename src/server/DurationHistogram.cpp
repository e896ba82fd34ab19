/*
 * Counts durations with relaxed atomic additions, without a lock, and writes the totals out as
 * monitoring text. Buckets are stored apart and summed only while rendering, so a render beside
 * observe may catch an observation in its bucket but not yet in the sum.
 */
#include "server/DurationHistogram.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Shortest text that reads back as the same number: "1e-05", "0.25", "1", "10".
std::string number(double value)
{
    char text[32] = {};
    // Whole numbers go out plainly, as one digit of %g would turn 10 into 1e+01.
    if (value >= 1 && value < 1e15 && value == static_cast<double>(static_cast<long long>(value))) {
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
        return text;
    }
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(text, sizeof text, "%.*g", precision, value);
        if (std::strtod(text, nullptr) == value) {
            break;
        }
    }
    return text;
}

} // namespace

void DurationHistogram::observe(std::chrono::nanoseconds duration)
{
    const double seconds = std::chrono::duration<double>(duration).count();
    std::size_t bucket = 0;
    // Bounds are inclusive: 0.25 s stops at the 0.25 bucket, 11 s runs on to the extra last one.
    while (bucket < kBounds.size() && seconds > kBounds[bucket]) {
        ++bucket;
    }
    m_buckets[bucket].fetch_add(1, std::memory_order_relaxed);
    // A negative duration adds nothing, as the unsigned cast would wrap it to a huge sum.
    m_sumNanoseconds.fetch_add(static_cast<std::uint64_t>(duration.count() > 0 ? duration.count() : 0),
                               std::memory_order_relaxed);
}

void DurationHistogram::render(std::string& out, const std::string& name) const
{
    std::uint64_t cumulative = 0;
    for (std::size_t i = 0; i <= kBounds.size(); ++i) {
        cumulative += m_buckets[i].load(std::memory_order_relaxed);
        const std::string le = i < kBounds.size() ? number(kBounds[i]) : "+Inf";
        out += name + "_bucket{le=\"" + le + "\"} " + std::to_string(cumulative) + "\n";
    }
    const double sum = static_cast<double>(m_sumNanoseconds.load(std::memory_order_relaxed)) / 1e9;
    out += name + "_sum " + number(sum) + "\n";
    out += name + "_count " + std::to_string(cumulative) + "\n";
}

void DurationHistogram::reset()
{
    for (auto& bucket : m_buckets) {
        bucket.store(0, std::memory_order_relaxed);
    }
    m_sumNanoseconds.store(0, std::memory_order_relaxed);
}
