#pragma once

#include <array>

// What four kept cards are expected to gain in the deal's pegging, own points less the
// opponent's, against an opponent that keeps and pegs as the expert does: a sum of weights of what
// the cards are (how many of each rank, pairs among them, ranks one and two apart, pairs making
// 15), one set for the dealer and one for the non-dealer. The shipped weights come from
// PegValues.inc, fitted by the peg-fit tool (see there).
class PegValueTable {
public:
    static constexpr int FEATURES = 17;
    using Features = std::array<double, FEATURES>;

    // Expected pegging points of the keep (card ids 1-52), up to a constant that is the same for
    // every keep of a seat.
    double value(const std::array<int, 4>& kept, bool dealer) const;
    // What the weights multiply: the count of each rank A-K, then pairs, ranks one apart, ranks
    // two apart and pairs of cards worth 15.
    static Features features(const std::array<int, 4>& kept);
    void set(bool dealer, const Features& weights);

    static const PegValueTable& shipped();

private:
    std::array<Features, 2> m_weights{};
};
