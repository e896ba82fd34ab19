/*
 * Scores every choice of four cards with every possible start card twice, once with
 * ScoreCalculator and once with an independent scorer, and counts the disagreements. The work is
 * divided among threads by the lowest card of the four, and each thread fills a tally of its own.
 * After all threads have joined, the tallies are added up and checked against each other and
 * against known counts. The scorers run on several threads at once, so they must not share mutable
 * state.
 */
#include "model/ScoreCalculator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

// One more than the best possible show of 29, so the last bucket catches scores that are too high.
constexpr int MAX_SCORE = 30;
using Histogram = std::array<std::int64_t, MAX_SCORE + 1>;

// Ids run from 1 to 52, thirteen to a suit, hence the subtraction first: 13 is a king of suit 0
// and 14 the ace of suit 1.
int rankOf(int id) { return (id - 1) % 13 + 1; }
int valueOf(int id) { return std::min(rankOf(id), 10); }
int suitOf(int id) { return (id - 1) / 13; }

// A second scorer, by another method: fifteens by bitmask over the 31 subsets, pairs and runs from
// a rank histogram, flush and nob straight from the suits. cards[4] is the start card.
int referenceScore(const std::array<int, 5>& cards, bool crib)
{
    int points = 0;
    for (unsigned mask = 1; mask < 32; ++mask) {
        int sum = 0;
        for (int i = 0; i < 5; ++i)
            if (mask & (1u << i))
                sum += valueOf(cards[static_cast<size_t>(i)]);
        if (sum == 15)
            points += 2;
    }

    int count[15] = {};
    for (int id : cards)
        ++count[rankOf(id)];
    // n cards of a rank form n(n-1)/2 pairs at 2 points each: 2, 6 or 12 points for two, three or
    // four of them.
    for (int r = 1; r <= 13; ++r)
        points += count[r] * (count[r] - 1);
    for (int r = 1; r <= 13;) {
        if (count[r] == 0) {
            ++r;
            continue;
        }
        // Extends the run from its lowest rank and multiplies the counts: 3 3 4 5 gives length 3
        // in 2 ways, so 6 points. The bound at 13 keeps an ace from following a king. The jump by
        // len avoids counting a part of the same run again, and skipping empty ranks above keeps
        // len from being zero here, which would loop for ever.
        int len = 0, ways = 1;
        while (r + len <= 13 && count[r + len] > 0) {
            ways *= count[r + len];
            ++len;
        }
        if (len >= 3)
            points += len * ways;
        r += len;
    }

    const int s = suitOf(cards[0]);
    const bool fourOfSuit = suitOf(cards[1]) == s && suitOf(cards[2]) == s && suitOf(cards[3]) == s;
    if (fourOfSuit && suitOf(cards[4]) == s)
        points += 5;
    else if (fourOfSuit && !crib)
        points += 4;

    for (int i = 0; i < 4; ++i)
        if (rankOf(cards[static_cast<size_t>(i)]) == 11 && suitOf(cards[static_cast<size_t>(i)]) == suitOf(cards[4])) {
            points += 1;
            break;
        }
    return points;
}

// The result of one worker, and also the merged sum. firstMismatch holds real cards only when
// mismatches is above zero.
struct Tally {
    std::int64_t combinations = 0;
    std::int64_t mismatches = 0;
    std::array<int, 5> firstMismatch{};
    Histogram hand{};
    Histogram crib{};
    Histogram referenceHand{};
    Histogram referenceCrib{};
};

// The show as the round rules score it: fifteens, flush, pairs, runs, nob. Only the flush differs
// between a hand and a crib, so the other four categories are scored once for both.
void realScores(const RFBHandClass& h, int* hand, int* crib)
{
    int t = 0, common = 0;
    ScoreCalculator::getScoresFor15(h, 0, &t);
    common += t;
    ScoreCalculator::calculateScoreForPairs(h, 0, &t);
    common += t;
    ScoreCalculator::calculateScoreForSequences(h, 0, &t);
    common += t;
    ScoreCalculator::calculateScoreForTheNob(h, 0, &t);
    common += t;
    ScoreCalculator::calculateScoreForFlush(h, 0, &t, false);
    *hand = common + t;
    ScoreCalculator::calculateScoreForFlush(h, 0, &t, true);
    *crib = common + t;
}

void scoreFrom(int firstCard, Tally& tally)
{
    RFBHandClass h;
    const int a = firstCard;
    for (int b = a + 1; b <= 52; ++b)
        for (int c = b + 1; c <= 52; ++c)
            for (int d = c + 1; d <= 52; ++d)
                for (int s = 1; s <= 52; ++s) {
                    if (s == a || s == b || s == c || s == d)
                        continue;
                    // The start card goes last, because both scorers read it from the fifth place.
                    // The order a < b < c < d visits each set of four once.
                    const std::array<int, 5> cards{a, b, c, d, s};
                    h.clear();
                    for (int id : cards)
                        h.addCard(id);
                    int hand = 0, crib = 0;
                    realScores(h, &hand, &crib);
                    const int refHand = referenceScore(cards, false);
                    const int refCrib = referenceScore(cards, true);
                    ++tally.combinations;
                    // Clamping keeps a wrong score inside the array. Anything above 29 lands in
                    // bucket 30, which the test requires to be empty.
                    ++tally.hand[static_cast<size_t>(std::clamp(hand, 0, MAX_SCORE))];
                    ++tally.crib[static_cast<size_t>(std::clamp(crib, 0, MAX_SCORE))];
                    ++tally.referenceHand[static_cast<size_t>(std::clamp(refHand, 0, MAX_SCORE))];
                    ++tally.referenceCrib[static_cast<size_t>(std::clamp(refCrib, 0, MAX_SCORE))];
                    if (hand != refHand || crib != refCrib) {
                        if (tally.mismatches == 0)
                            tally.firstMismatch = cards;
                        ++tally.mismatches;
                    }
                }
}

}

TEST(ShowScoreExhaustive, EveryHandAndStartCardAgreesWithASecondScorer)
{
    // hardware_concurrency may return 0 when the number is not known, and at least one worker is
    // needed.
    const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
    std::vector<Tally> tallies(workers);
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < workers; ++w)
        threads.emplace_back([w, workers, &tallies] {
            // Low first cards have far more combinations above them, so the workers take them in
            // turn: with 8 workers the first gets 1, 9, 17 and so on. The limit is 49 because
            // three higher cards must remain. No lock is needed, as each worker touches its own
            // tally only.
            for (int a = 1 + static_cast<int>(w); a <= 49; a += static_cast<int>(workers))
                scoreFrom(a, tallies[w]);
        });
    for (std::thread& t : threads)
        t.join();

    Tally all;
    for (const Tally& t : tallies) {
        all.combinations += t.combinations;
        // This test must come before the mismatches are added, or the sum would already be above
        // zero and the example would never be copied.
        if (all.mismatches == 0 && t.mismatches > 0)
            all.firstMismatch = t.firstMismatch;
        all.mismatches += t.mismatches;
        for (size_t i = 0; i <= MAX_SCORE; ++i) {
            all.hand[i] += t.hand[i];
            all.crib[i] += t.crib[i];
            all.referenceHand[i] += t.referenceHand[i];
            all.referenceCrib[i] += t.referenceCrib[i];
        }
    }

    // 270725 sets of four cards times the 48 start cards left.
    EXPECT_EQ(all.combinations, 12994800);
    EXPECT_EQ(all.mismatches, 0) << "first: " << all.firstMismatch[0] << " " << all.firstMismatch[1] << " "
                                 << all.firstMismatch[2] << " " << all.firstMismatch[3] << " start "
                                 << all.firstMismatch[4];
    EXPECT_EQ(all.hand, all.referenceHand);
    EXPECT_EQ(all.crib, all.referenceCrib);

    // The well-known shape of the hand distribution: no hand scores 19, 25, 26 or 27.
    EXPECT_EQ(all.hand[0], 1009008);
    EXPECT_EQ(all.hand[28], 76);
    // One for each suit of the jack: the other three fives in hand and the five of the jack's suit
    // as the start card.
    EXPECT_EQ(all.hand[29], 4);
    for (int impossible : {19, 25, 26, 27, 30})
        EXPECT_EQ(all.hand[static_cast<size_t>(impossible)], 0) << impossible;
}
