#pragma once

#include "model/DealShuffle.h"
#include "model/RFBGameStateClass.h"

#include <functional>
#include <optional>
#include <vector>

// A table's record of its deals, so that anybody can check them: the seed and commitment of the
// deal in play, its number, the cuts for the deal made from its spread deck, and what the table's
// players are still to be told. The room calls it where a deck is made and where a card is cut;
// the sender takes what is to be told before each game state it sends.
//
// Each deal has a seed of its own; its commitment is told before anything of the deal is seen
// (the first deal of a game: before its cut for the deal), its seed once the deal is over (the
// show of the crib ended, the game ended, or a new game began).
class CheckableDeal {
public:
    using SeedSource = std::function<DealShuffle::Seed()>;

    struct Cut {
        // The seat's hand id when it cut.
        int seatId;
        // In the spread deck as it lay when the seat cut.
        int place;
    };
    // Something the table is to be told, in order.
    struct News {
        enum class Kind { Commitment, Seed } kind;
        int dealNumber;
        // The commitment or the seed.
        std::array<unsigned char, 32> bytes;
        // With a seed: the cuts for the deal made from its spread deck, in order.
        std::vector<Cut> cuts;
    };

    CheckableDeal();

    // Tests hand in a source of their own (a repeatable one, or one that cheats).
    void setSeedSource(SeedSource source) { m_seeds = std::move(source); }

    // A new game's deck, spread for the cut for the deal: a new deal begins (one still open is
    // over and its seed told first).
    void beginGame(RFBGameStateClass& game);
    // The deck was gathered for dealing: after the cut for the deal, the same deal's deck to
    // deal; after a show of the crib, a new deal's.
    void redeal(RFBGameStateClass& game);
    // Called with the cut under way: notes the cards that have left the spread deck since.
    void noteCuts(const RFBGameStateClass& game);
    // What is to be told before the game goes out as it stands now; a game that is over tells
    // its deal's seed.
    std::vector<News> takeNews(const RFBGameStateClass& game);

    // All a stored room keeps of its deals, to go on with them where it left off.
    struct Stored {
        int number = 0;
        DealShuffle::Seed seed{};
        bool revealed = true;
        bool cutting = false;
        std::vector<int> spread;
        std::vector<Cut> cuts;
    };
    Stored stored() const { return {m_number, m_seed, m_revealed, m_cutting, m_spread, m_cuts}; }
    // Takes up a stored record; what was to be told and not yet sent is not told again.
    void restore(const Stored& stored);
    // The stored record as bytes, for a room's snapshot (version byte first), and back: nothing
    // when the bytes are not a whole record of a version this build reads.
    static std::vector<unsigned char> encode(const Stored& stored);
    static std::optional<Stored> decode(const std::vector<unsigned char>& bytes);

    // The deal in play: 0 before the first. Numbers count the table's deals from 1.
    int number() const { return m_number; }
    const DealShuffle::Seed& seed() const { return m_seed; }
    const DealShuffle::Commitment& commitment() const { return m_commitment; }
    const std::vector<Cut>& cuts() const { return m_cuts; }
    // The deal's seed has been told (or there is no deal).
    bool revealed() const { return m_revealed; }
    // The deal in play has had its commitment told, and not yet its seed: what a person who sits
    // down in the middle of it is told, so that they can check the rest of it.
    bool committedAndOpen() const;

private:
    void newDeal();
    void reveal();

    SeedSource m_seeds;
    int m_number = 0;
    DealShuffle::Seed m_seed{};
    DealShuffle::Commitment m_commitment{};
    bool m_revealed = true;
    // The deal's cut deck is spread and its deal deck not yet laid.
    bool m_cutting = false;
    // The spread deck as it lies after the cuts noted so far.
    std::vector<int> m_spread;
    std::vector<Cut> m_cuts;
    std::vector<News> m_news;
};
