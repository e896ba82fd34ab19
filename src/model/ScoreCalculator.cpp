/*
 * Turns cards into cribbage score lines, one category per function, for a show and for the pile
 * during play. The functions share no state and may run in any order; each overwrites *total
 * instead of adding to it, so a caller that wants the sum of several categories adds the totals
 * itself. Fifteens and pairs go to Algorithms as card ids and come back as id groups, while runs,
 * flush and nob are worked out here. Flush and nob read cards by position, so the order of the
 * hand matters to them.
 */
#include "model/ScoreCalculator.h"

#include "model/Algorithms.h"
#include "model/GameText.h"

#include <algorithm>

namespace {

// Builds a line without cards. The play scorers return it as it is, and the show scorers add the
// cards that earned the points.
RFBHandClass scoreLine(int seatId, int textId, int points)
{
    RFBHandClass line;
    line.id = seatId;
    line.textId = textId;
    line.score = points;
    return line;
}

RFBHandClass lineWithIds(int seatId, int textId, int points, const std::vector<int>& ids)
{
    RFBHandClass line = scoreLine(seatId, textId, points);
    for (int id : ids)
        line.addCard(id);
    return line;
}

std::vector<int> idsOf(const RFBHandClass& hand)
{
    std::vector<int> ids;
    ids.reserve(hand.cards.size());
    for (const RfbCardClass& c : hand.cards)
        ids.push_back(c.id);
    return ids;
}

std::vector<int> idsOf(const std::vector<RfbCardClass>& cards)
{
    std::vector<int> ids;
    for (const RfbCardClass& c : cards)
        ids.push_back(c.id);
    return ids;
}

}

// Turns each id subset found for the target 15 into its own two-point line, so three subsets give
// three lines and a *total of 6.
std::vector<RFBHandClass> ScoreCalculator::getScoresFor15(const RFBHandClass& hand, int seatId, int* total)
{
    std::vector<std::vector<int>> subsets;
    Algorithms::subset_sum(idsOf(hand), 15, subsets);
    std::vector<RFBHandClass> lines;
    for (const std::vector<int>& s : subsets)
        lines.push_back(lineWithIds(seatId, TEXT_FIFTEEN, 2, s));
    *total = 2 * static_cast<int>(subsets.size());
    return lines;
}

std::vector<RFBHandClass> ScoreCalculator::calculateScoreForPairs(const RFBHandClass& hand, int seatId, int* total)
{
    std::vector<std::vector<int>> groups;
    Algorithms::findPairs(idsOf(hand), groups);
    std::vector<RFBHandClass> lines;
    *total = 0;
    for (const std::vector<int>& g : groups) {
        int textId = 0;
        int points = 0;
        // The points are 2 for each distinct pair in the group: three cards hold three pairs,
        // hence 6, and four cards hold six, hence 12.
        switch (g.size()) {
        case 2: textId = TEXT_PAIR; points = 2; break;
        case 3: textId = TEXT_ROYAL_PAIR; points = 6; break;
        case 4: textId = TEXT_DOUBLE_ROYAL_PAIR; points = 12; break;
        // This continues the loop over groups, so a group of another size adds neither a line nor
        // points.
        default: continue;
        }
        lines.push_back(lineWithIds(seatId, textId, points, g));
        *total += points;
    }
    return lines;
}

// Candidate runs grow card by card over the rank-sorted cards: a card one rank above a candidate's
// end extends it, a card of the same rank as its end forks a copy ending in that card instead, and a
// card that fits nowhere starts a candidate of its own. Forks are what give a double run its two lines.
std::vector<RFBHandClass> ScoreCalculator::calculateScoreForSequences(const RFBHandClass& hand, int seatId, int* total)
{
    // Works on a sorted copy because the caller's hand is const and its card order carries meaning
    // for flush and nob.
    std::vector<RfbCardClass> sorted = hand.cards;
    std::stable_sort(sorted.begin(), sorted.end(), cardRankComparator);

    std::vector<std::vector<RfbCardClass>> candidates;
    for (const RfbCardClass& card : sorted) {
        if (candidates.empty()) {
            candidates.push_back({card});
            continue;
        }
        const int r = card.getRank();
        bool matched = false;
        // Forks wait in their own list because adding to candidates inside the loop could
        // invalidate its references, and would offer the same card to the new forks.
        std::vector<std::vector<RfbCardClass>> forks;
        for (std::vector<RfbCardClass>& cand : candidates) {
            const int last = cand.back().getRank();
            // Ranks 3, 4, 4, 5 go from {3} to {3,4}, then fork on the second 4, and the 5 extends
            // both: two runs of three, 6 points. Extending in place also means that 3, 4, 5, 6
            // leaves one run of four and no shorter run beside it.
            if (r == last + 1) {
                cand.push_back(card);
                matched = true;
            } else if (r == last) {
                std::vector<RfbCardClass> fork = cand;
                fork.back() = card;
                forks.push_back(std::move(fork));
                matched = true;
            }
        }
        if (!matched)
            candidates.push_back({card});
        else
            candidates.insert(candidates.end(), forks.begin(), forks.end());
    }

    // Three cards of one rank produce equal forks: with 3, 4, 4, 4, 5 the third 4 forks both
    // existing candidates into the same cards. Comparing id lists drops the repeat and leaves
    // three runs, 9 points.
    std::vector<std::vector<int>> seen;
    std::vector<RFBHandClass> lines;
    *total = 0;
    for (const std::vector<RfbCardClass>& cand : candidates) {
        std::vector<int> ids = idsOf(cand);
        if (std::find(seen.begin(), seen.end(), ids) != seen.end())
            continue;
        seen.push_back(ids);
        if (cand.size() < 3)
            continue;
        RFBHandClass line = scoreLine(seatId, TEXT_SEQUENCE, static_cast<int>(cand.size()));
        for (const RfbCardClass& c : cand)
            line.addCard(c);
        lines.push_back(line);
        *total += line.score;
    }
    return lines;
}

std::vector<RFBHandClass> ScoreCalculator::calculateScoreForFlush(const RFBHandClass& hand, int seatId, int* total, bool isCrib)
{
    *total = 0;
    std::vector<RFBHandClass> lines;
    const std::vector<RfbCardClass>& cards = hand.cards;
    // With fewer than four cards, the reads of cards[0] and of the first four below could pass the
    // end of the vector.
    if (cards.size() < 4)
        return lines;
    const int s = cards[0].getSuit();
    auto ofSuit = [s](const RfbCardClass& c) { return c.getSuit() == s; };
    if (std::all_of(cards.begin(), cards.end(), ofSuit)) {
        RFBHandClass line = scoreLine(seatId, TEXT_FLUSH_FIVE, 5);
        for (size_t i = 0; i < cards.size() && i < 5; ++i)
            line.addCard(cards[i]);
        lines.push_back(line);
        *total = 5;
    } else if (std::all_of(cards.begin(), cards.begin() + 4, ofSuit) && cards.size() >= 5 && !ofSuit(cards[4])) {
        if (!isCrib) {
            RFBHandClass line = scoreLine(seatId, TEXT_FLUSH_FOUR, 4);
            for (size_t i = 0; i < 4; ++i)
                line.addCard(cards[i]);
            lines.push_back(line);
            *total = 4;
        }
    }
    return lines;
}

std::vector<RFBHandClass> ScoreCalculator::calculateScoreForTheNob(const RFBHandClass& hand, int seatId, int* total)
{
    *total = 0;
    std::vector<RFBHandClass> lines;
    // Exactly five cards are required, so the start card stands at index 4 and the loop covers
    // just the four others.
    if (hand.cards.size() != 5)
        return lines;
    const int t = hand.cards[4].getSuit();
    for (size_t i = 0; i < 4; ++i) {
        const RfbCardClass& c = hand.cards[i];
        // Rank 11 is the jack; it earns the point only in the start card's suit.
        if (c.getRank() == 11 && c.getSuit() == t) {
            RFBHandClass line = scoreLine(seatId, TEXT_NOB, 1);
            line.addCard(c);
            lines.push_back(line);
            *total = 1;
            break;
        }
    }
    return lines;
}

// Scores what the newest card completes, and the categories add up: a pile of 4, 6, 5 whose
// getSum10() is 15 earns 2 for the fifteen and 3 for the run, 5 in all.
std::vector<RFBHandClass> ScoreCalculator::scoreOnTable(const RFBHandClass& table, int seatId, int* total)
{
    std::vector<RFBHandClass> lines;
    const std::vector<RfbCardClass>& cards = table.cards;
    const size_t n = cards.size();
    if (table.getSum10() == 15)
        lines.push_back(scoreLine(seatId, TEXT_FIFTEEN, 2));

    // Tells whether the last k cards of the pile share one rank; a pile shorter than k does not
    // qualify.
    auto lastShareRank = [&cards, n](size_t k) {
        if (n < k)
            return false;
        for (size_t i = n - k; i < n; ++i)
            if (cards[i].getRank() != cards[n - 1].getRank())
                return false;
        return true;
    };
    // The largest group is tried first and the chain stops at a match, so three equal cards score
    // 6 without another 2 for the pair inside them.
    if (lastShareRank(4))
        lines.push_back(scoreLine(seatId, TEXT_DOUBLE_ROYAL_PAIR, 12));
    else if (lastShareRank(3))
        lines.push_back(scoreLine(seatId, TEXT_ROYAL_PAIR, 6));
    else if (lastShareRank(2))
        lines.push_back(scoreLine(seatId, TEXT_PAIR, 2));

    // Tries the longest tail first and stops at the first run. For 9, 4, 6, 5 the four-card tail
    // would need 4 to 7 and fails, then 4, 6, 5 gives 3 points. The cards may lie in any order
    // within the tail.
    for (size_t len = n; len >= 3; --len) {
        int lowest = 14;
        // A repeated rank sets the same flag twice, so len cards then cannot cover len ranks: 4,
        // 5, 5 lacks the 6 and is no run.
        bool present[15] = {};
        for (size_t i = n - len; i < n; ++i) {
            const int r = cards[i].getRank();
            lowest = std::min(lowest, r);
            if (r >= 1 && r <= 13)
                present[r] = true;
        }
        bool run = true;
        // The range test comes before the array read, which keeps the index valid and stops a run
        // at 13: a tail whose lowest rank is 12 would need 14.
        for (int r = lowest; r < lowest + static_cast<int>(len); ++r)
            if (r < 1 || r > 13 || !present[r]) {
                run = false;
                break;
            }
        if (run) {
            lines.push_back(scoreLine(seatId, TEXT_RUN, static_cast<int>(len)));
            break;
        }
    }

    *total = 0;
    for (const RFBHandClass& l : lines)
        *total += l.score;
    return lines;
}

std::vector<RFBHandClass> ScoreCalculator::scoreForLastCard(const RFBHandClass& table, int seatId, int* total)
{
    // The 2 points for 31 replace the single point for the last card; the two are not added.
    if (table.getSum10() == 31) {
        *total = 2;
        return {scoreLine(seatId, TEXT_THIRTY_ONE, 2)};
    }
    *total = 1;
    return {scoreLine(seatId, TEXT_LAST_CARD, 1)};
}
