#pragma once

#include <array>

// What four kept cards are expected to gain in the deal's pegging, own points less the
// opponent's, against an opponent that keeps and pegs as the expert does: a sum of one weight for
// each of the six pairs of ranks among the four cards, one set for the dealer and one for the
// non-dealer. The shipped weights come from
// PegValues.inc, fitted by the peg-fit tool (see there).
class PegValueTable {
public:
    // Every pair of ranks, A-A, A-2, ... K-K.
    static constexpr int FEATURES = 13 * 14 / 2;
    using Features = std::array<double, FEATURES>;

    // Expected pegging points of the keep (card ids 1-52), up to a constant that is the same for
    // every keep of a seat.
    double value(const std::array<int, 4>& kept, bool dealer) const;
    // What the weights multiply: how often each pair of ranks occurs among the four.
    static Features features(const std::array<int, 4>& kept);
    // The feature of two ranks (1-13, either order).
    static int pairIndex(int rankA, int rankB);
    void set(bool dealer, const Features& weights);

    static const PegValueTable& shipped();

private:
    std::array<Features, 2> m_weights{};
};
