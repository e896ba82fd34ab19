#pragma once

#include "model/RFBGameStateClass.h"
#include "net/RfbMessage.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

// The app's check of every deal it sees, on a server with the negotiated extension: it keeps each
// deal's commitment, notes what it saw of the deal (the six cards dealt to its own seat, the start
// card, the cut cards and the place it cut at) and, when the deal's seed comes, makes the deal again
// from the seed and compares. A deal whose commitment it did not see (it sat down later) is not
// judged.
class DealWatch {
public:
    struct Verdict {
        int dealNumber = 0;
        bool passed = false;
        // What did not match, for the player; empty when it passed.
        std::string problem;
    };

    void commitment(const RfbDealCommitmentMsg& message);
    // Every game state as it comes; `me` is the player's own id.
    void state(const RFBGameStateClass& state, int me);
    // The place the player cut at, as sent.
    void cutAt(int place, int me);
    // The judgement of the seed's deal; nothing when that deal was not watched.
    std::optional<Verdict> seed(const RfbDealSeedMsg& message);

private:
    struct Seen {
        RfbDealBytes commitment{};
        // Our place among the seats of the game state (0 first, 1 second), once known.
        int seat = -1;
        int me = 0;
        // The first hand of ours seen after the deal, in the order held.
        std::vector<int> dealt;
        int starter = 0;
        // Cut cards seen in each seat, by seat id.
        std::map<int, int> cutCards;
        std::optional<int> myPlace;
    };
    std::map<int, Seen> m_deals;
    // The deal in play: the latest commitment's.
    int m_current = 0;
};
