/*
 * Plays one deal's pegging to the end and adds up what each seat scores. Each round of the loop
 * finds a seat that can lay, shows it the table as it sees it, asks its chooser for a card and
 * scores the pile with pileScore. When neither seat can lay, the last to lay gets the points for
 * it, the pile moves to the played cards and the other seat starts a new count.
 */
#include "PeggingPlayout.h"

#include "model/PileScore.h"
#include "model/RfbCardClass.h"

#include <algorithm>
#include <cstdint>

std::array<int, 2> playOutPegging(const std::array<std::vector<int>, 2>& kept, int starter,
                                  const std::array<int, 2>& scores, const std::array<PeggingChooser, 2>& choose)
{
    std::array<std::vector<int>, 2> hands = kept;
    std::array<int, 2> points{};
    std::vector<int> pile;
    // Who laid each card of the pile.
    std::vector<int> pileBy;
    std::vector<int> played;
    int count = 0;
    int turn = 0;
    // True if some card left in the seat's hand keeps the count at 31 or below; an empty hand
    // gives false.
    auto canLay = [&](int seat) {
        const std::vector<int>& h = hands[static_cast<std::size_t>(seat)];
        return std::any_of(h.begin(), h.end(), [&](int id) { return count + rank10(id) <= 31; });
    };
    while (!hands[0].empty() || !hands[1].empty()) {
        if (!canLay(turn)) {
            if (canLay(1 - turn)) {
                turn = 1 - turn;
            } else {
                // The pile cannot be empty here: at count 0 any card fits, and the loop runs only
                // while a seat still has one.
                const int last = pileBy.back();
                points[static_cast<std::size_t>(last)] += count == 31 ? 2 : 1;
                played.insert(played.end(), pile.begin(), pile.end());
                pile.clear();
                pileBy.clear();
                count = 0;
                turn = 1 - last;
                continue;
            }
        }
        const auto s = static_cast<std::size_t>(turn);
        PeggingView v;
        v.hand = hands[s];
        v.pile = pile;
        // Counts the run of this seat's own cards at the top of the pile, which is above zero
        // after the other seat had to pass.
        for (auto by = pileBy.rbegin(); by != pileBy.rend() && *by == turn; ++by)
            ++v.mineOnTop;
        v.played = played;
        v.starter = starter;
        v.kept = kept[s];
        v.theirCards = static_cast<int>(hands[1 - s].size());
        v.dealer = turn == 1;
        v.myScore = scores[s] + points[s];
        v.theirScore = scores[1 - s] + points[1 - s];
        const int card = choose[s](v);
        // The chooser must return a card from the hand it was shown, since the search result is
        // erased without a check.
        hands[s].erase(std::find(hands[s].begin(), hands[s].end(), card));
        pile.push_back(card);
        pileBy.push_back(turn);
        count += rank10(card);
        std::vector<std::int8_t> ranks;
        for (int id : pile)
            ranks.push_back(static_cast<std::int8_t>(rank13(id)));
        points[s] += pileScore(ranks.data(), static_cast<int>(ranks.size()), count);
        turn = 1 - turn;
    }
    // The loop ends as soon as both hands are empty, before the last count is settled, so its
    // final points are given here: 2 at 31, otherwise 1.
    if (!pileBy.empty())
        points[static_cast<std::size_t>(pileBy.back())] += count == 31 ? 2 : 1;
    return points;
}
