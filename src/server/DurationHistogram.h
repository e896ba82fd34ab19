#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

// Durations counted into fixed buckets, from ten microseconds to ten seconds (1, 2.5 and 5 of every
// power of ten), for the monitoring text format. Safe to observe from any thread.
class DurationHistogram {
public:
    // Upper bounds of the buckets in seconds, ascending; "+Inf" follows them.
    static constexpr std::array<double, 19> kBounds = {0.00001, 0.000025, 0.00005, 0.0001, 0.00025, 0.0005, 0.001,
                                                       0.0025,  0.005,    0.01,    0.025,  0.05,    0.1,    0.25,
                                                       0.5,     1.0,      2.5,     5.0,    10.0};

    void observe(std::chrono::nanoseconds duration);
    // The histogram's _bucket lines (cumulative, by "le"), then _sum in seconds and _count.
    void render(std::string& out, const std::string& name) const;
    void reset();

private:
    // Observations per bucket, not cumulative; the last one is beyond every bound.
    std::array<std::atomic<std::uint64_t>, kBounds.size() + 1> m_buckets{};
    // Sum of every observation.
    std::atomic<std::uint64_t> m_sumNanoseconds{0};
};
