/*
 * Runs a reconnect wait calculator through several pairs of first and longest wait, comparing its
 * fixed base for a given try with the wait it actually hands out.
 */
#include "net/ReconnectBackoff.h"

#include <gtest/gtest.h>

#include <vector>

using namespace std::chrono_literals;

namespace {

TEST(ReconnectBackoff, EachWaitDoublesUpToTheLongestWithUpToAQuarterMore)
{
    struct Case {
        ReconnectBackoff::Duration first;
        ReconnectBackoff::Duration longest;
        std::vector<ReconnectBackoff::Duration> bases;
    };
    const std::vector<Case> cases = {
        {1000ms, 16000ms, {1000ms, 2000ms, 4000ms, 8000ms, 16000ms, 16000ms, 16000ms}},
        {300ms, 1000ms, {300ms, 600ms, 1000ms, 1000ms}},
        // A longest below the first is the first.
        {500ms, 100ms, {500ms, 500ms}},
        {0ms, 0ms, {0ms, 0ms}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first.count());
        ReconnectBackoff backoff(c.first, c.longest);
        for (std::size_t i = 0; i < c.bases.size(); ++i) {
            EXPECT_EQ(backoff.baseDelay(static_cast<int>(i)), c.bases[i]);
            const ReconnectBackoff::Duration wait = backoff.next();
            EXPECT_GE(wait, c.bases[i]);
            // The extra part varies, so the wait can only be bounded: a base of 300 ms may give
            // anything from 300 to 375 ms.
            EXPECT_LE(wait, c.bases[i] + c.bases[i] / 4);
        }
        EXPECT_EQ(backoff.tries(), static_cast<int>(c.bases.size()));
        backoff.reset();
        // Without the reset this wait would start from the last base; in the first case that is at
        // least 16000 ms instead of at most 1250 ms.
        EXPECT_LE(backoff.next(), c.bases[0] + c.bases[0] / 4);
    }
    // Far past the longest nothing overflows.
    EXPECT_EQ(ReconnectBackoff().baseDelay(1000), ReconnectBackoff::kLongest);
}

} // namespace
