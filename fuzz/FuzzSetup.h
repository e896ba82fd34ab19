#pragma once

#include "model/CheckableDeal.h"
#include "util/Clock.h"
#include "util/Random.h"
#include "util/ServerLog.h"

// What every target of the server sets once: a silent log, the clock at a fixed second that only
// the input moves, and chance that replays.
inline void fuzzSetUpOnce()
{
    static const bool done = [] {
        ServerLog::setLogLevel(0);
        Clock::setManual(100000);
        Random::seed(1);
        return true;
    }();
    (void)done;
}

// Deals drawn from that same chance, so that an input replays the same deals too.
inline CheckableDeal::SeedSource fuzzDealSeeds()
{
    return [] {
        DealShuffle::Seed seed{};
        for (unsigned char& byte : seed) {
            byte = static_cast<unsigned char>(Random::below(256));
        }
        return seed;
    };
}
