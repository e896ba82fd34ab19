#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Points of one kind that one seat made in one deal.
struct DealPoints {
    int pegging = 0;
    int hand = 0;
    int crib = 0;
    // Two for the dealer when the starter is a jack.
    int heels = 0;

    int total() const { return pegging + hand + crib + heels; }
    bool operator==(const DealPoints&) const = default;
};

// One card laid in the pegging, in the order played.
struct PeggingPlay {
    int seat = 0;
    int cardId = 0;
    bool operator==(const PeggingPlay&) const = default;
};

// Everything one deal of a game was, enough to replay it card by card: what each seat was dealt,
// what went to the crib, the starter, the pegging in order and the points of each kind. Seats are
// 0 and 1 in the game's own order; cards are ids 1-52 as on the wire. The server and the app keep
// the same record.
struct DealRecord {
    static constexpr int kSeats = 2;

    // 1 for the first deal of a game.
    int dealNumber = 0;
    int dealerSeat = 0;
    // The six cards each seat was dealt, in the order dealt.
    std::array<std::vector<int>, kSeats> dealt;
    // The four cards of the crib, in the order laid away.
    std::vector<int> crib;
    int starterId = 0;
    std::vector<PeggingPlay> pegging;
    std::array<DealPoints, kSeats> points;
    // The seat scores once the deal was done.
    std::array<int, kSeats> scoresAfter{};
    // The deck's seed and the commitment shown before the cut, when the deal was checkable.
    std::optional<std::vector<std::uint8_t>> seed;
    std::optional<std::vector<std::uint8_t>> commitment;

    // The four cards a seat kept: what it was dealt less what went to the crib.
    std::vector<int> keptBy(int seat) const;
    // Every card a real id, none twice among the dealt cards and the starter, the crib made of
    // dealt cards, every pegging play a card its seat kept, seats 0 or 1.
    bool isConsistent() const;

    bool operator==(const DealRecord&) const = default;
};

// Card lists as the database keeps them: one byte a card id.
namespace CardBytes {
std::vector<std::uint8_t> fromCards(const std::vector<int>& cards);
// An id outside 1-52 makes the whole list none.
std::optional<std::vector<int>> toCards(const std::vector<std::uint8_t>& bytes);
// The pegging as pairs of bytes: seat, card id.
std::vector<std::uint8_t> fromPegging(const std::vector<PeggingPlay>& plays);
std::optional<std::vector<PeggingPlay>> toPegging(const std::vector<std::uint8_t>& bytes);
} // namespace CardBytes
