/*
 * Turns a stored deal into the list of moments that a replay can show one after another. One
 * ReplayStep is carried through the whole deal, changed at each stage and copied into the result,
 * so whatever a stage does not set is inherited from the step before. The scores start from those
 * before the deal and grow with each step's score lines. The counts of the play are worked out
 * from the order of the cards laid. Where the record runs out, the steps gathered so far are
 * returned.
 */
#include "app/DealReplay.h"

#include "model/GameText.h"
#include "model/RfbCardClass.h"
#include "model/ScoreCalculator.h"
#include "screens/ScoreViewCell.h"

#include <algorithm>

namespace {

constexpr int kLastCount = 31;
constexpr int kWinningScore = 121;

RFBHandClass pile(const std::vector<int>& ids)
{
    RFBHandClass hand;
    for (int id : ids) {
        hand.addCard(id);
    }
    return hand;
}

int pointsOf(const std::vector<RFBHandClass>& lines)
{
    int points = 0;
    for (const RFBHandClass& line : lines) {
        points += line.score;
    }
    return points;
}

// An id that the hand does not hold changes nothing, so a deal whose kept cards are only partly
// known can still be played through.
void removeCard(std::vector<int>& cards, int id)
{
    cards.erase(std::remove(cards.begin(), cards.end(), id), cards.end());
}

std::string pointsText(const std::vector<RFBHandClass>& lines)
{
    std::string text;
    for (const RFBHandClass& line : lines) {
        text += (text.empty() ? "" : ", ") + DealReplay::lineText(line);
    }
    return text;
}

}  // namespace

// Ids run from 1 to 52, thirteen to a suit and ace first: for 20, 19 % 13 is 6, the "7", and 19 /
// 13 is 1, "Hearts". Anything outside that range gives "?" instead of reading past the tables.
std::string DealReplay::cardName(int cardId)
{
    static const char* const kRanks[] = {"Ace", "2", "3", "4", "5", "6", "7", "8", "9", "10", "Jack", "Queen", "King"};
    static const char* const kSuits[] = {"Diamonds", "Hearts", "Clubs", "Spades"};
    if (cardId < 1 || cardId > 52) {
        return "?";
    }
    return std::string(kRanks[(cardId - 1) % 13]) + " of " + kSuits[(cardId - 1) / 13];
}

std::string DealReplay::lineText(const RFBHandClass& line)
{
    return ScoreViewCell::textForScoreHand(line);
}

std::vector<RFBHandClass> DealReplay::showLines(const std::vector<int>& four, int starterId, int seat, bool isCrib)
{
    std::vector<int> cards = four;
    cards.push_back(starterId);
    const RFBHandClass hand = pile(cards);
    // The calculator calls take a running total, but it is not read here: callers add up the
    // scores of the lines themselves.
    int total = 0;
    std::vector<RFBHandClass> lines;
    auto append = [&lines](const std::vector<RFBHandClass>& more) { lines.insert(lines.end(), more.begin(), more.end()); };
    append(ScoreCalculator::getScoresFor15(hand, seat, &total));
    append(ScoreCalculator::calculateScoreForFlush(hand, seat, &total, isCrib));
    append(ScoreCalculator::calculateScoreForPairs(hand, seat, &total));
    append(ScoreCalculator::calculateScoreForSequences(hand, seat, &total));
    append(ScoreCalculator::calculateScoreForTheNob(hand, seat, &total));
    return lines;
}

std::vector<ReplayStep> DealReplay::steps(const DealRecord& deal, const std::array<std::string, 2>& names)
{
    std::vector<ReplayStep> steps;
    const int dealer = deal.dealerSeat == 1 ? 1 : 0;
    const int pone = 1 - dealer;
    ReplayStep step;
    // The scores before the deal: those after it, less what it scored.
    for (int seat = 0; seat < 2; ++seat) {
        const auto s = static_cast<std::size_t>(seat);
        // With 30 points after the deal and 12 scored in it, the replay opens at 18.
        step.scores[s] = std::max(0, deal.scoresAfter[s] - deal.points[s].total());
    }
    auto score = [&step](std::vector<RFBHandClass> lines) {
        // Each line's points go to the seat in its id, and the total stops at 121: a line of 4 at
        // 119 gives 121. Steps without points must pass through here too, since an empty list is
        // what clears the lines of the step before.
        for (const RFBHandClass& line : lines) {
            int& total = step.scores[static_cast<std::size_t>(line.id == 1 ? 1 : 0)];
            total = std::min(kWinningScore, total + line.score);
        }
        step.lines = std::move(lines);
    };

    step.kind = ReplayStep::Kind::Dealt;
    step.hands = deal.dealt;
    step.caption = "Deal " + std::to_string(deal.dealNumber) + ": " + names[static_cast<std::size_t>(dealer)] + " deals";
    steps.push_back(step);

    step.kind = ReplayStep::Kind::Discarded;
    step.hands = {deal.keptBy(0), deal.keptBy(1)};
    step.crib = deal.crib;
    step.caption = "Two cards each to " + names[static_cast<std::size_t>(dealer)] + "'s crib";
    steps.push_back(step);

    // A deal that ended before the cut has only the two steps above.
    if (deal.starterId == 0) {
        return steps;
    }
    step.kind = ReplayStep::Kind::Starter;
    step.starterId = deal.starterId;
    step.caption = "The starter: " + cardName(deal.starterId);
    if (RfbCardClass::getRankFromId(deal.starterId) == 11) {
        RFBHandClass heels;
        heels.id = dealer;
        heels.textId = TEXT_HEELS;
        heels.score = 2;
        score({heels});
        step.caption += ", 2 for his heels to " + names[static_cast<std::size_t>(dealer)];
    } else {
        step.lines.clear();
    }
    steps.push_back(step);

    step.kind = ReplayStep::Kind::Play;
    for (std::size_t i = 0; i < deal.pegging.size(); ++i) {
        const PeggingPlay& play = deal.pegging[i];
        const int seat = play.seat == 1 ? 1 : 0;
        const int value = RfbCardClass::getRank10FromId(play.cardId);
        // The record does not mark where a count ends, so it is found from the values: at 25 a
        // card worth 10 would make 35, so the table is emptied and that card starts a new count at
        // 10.
        if (step.count + value > kLastCount) {
            // Nobody could lay a card on the last count: it was over before this one.
            step.table.clear();
            step.count = 0;
        }
        removeCard(step.hands[static_cast<std::size_t>(seat)], play.cardId);
        step.table.push_back(play.cardId);
        step.count += value;
        const RFBHandClass table = pile(step.table);
        int total = 0;
        std::vector<RFBHandClass> lines = ScoreCalculator::scoreOnTable(table, seat, &total);
        const bool last = i + 1 == deal.pegging.size();
        // A count ends at 31, with the last card of the deal, or when the next card would pass 31.
        // The test of `last` must stand before the look at the next card, which would otherwise
        // read past the end of the list.
        const bool countEnds = step.count == kLastCount || last ||
                               step.count + RfbCardClass::getRank10FromId(deal.pegging[i + 1].cardId) > kLastCount;
        if (countEnds) {
            const std::vector<RFBHandClass> end = ScoreCalculator::scoreForLastCard(table, seat, &total);
            lines.insert(lines.end(), end.begin(), end.end());
        }
        step.caption = names[static_cast<std::size_t>(seat)] + " lays " + cardName(play.cardId) + ": " +
                       std::to_string(step.count);
        if (!lines.empty()) {
            step.caption += ", " + pointsText(lines);
        }
        score(std::move(lines));
        steps.push_back(step);
        // Emptied only after the step is stored, so that the step which reaches 31 still shows its
        // cards and its count.
        if (step.count == kLastCount) {
            step.table.clear();
            step.count = 0;
        }
    }

    step.table.clear();
    step.count = 0;
    // The dealer's opponent counts first, so the running scores rise in the order of the show. A
    // hand that is not known in full ends the replay there.
    for (const int seat : {pone, dealer}) {
        const std::vector<int> four = deal.keptBy(seat);
        if (four.size() != 4) {
            return steps;
        }
        step.kind = ReplayStep::Kind::ShowHand;
        // The play took the cards out of the hands one by one; the show needs them back.
        step.hands = {deal.keptBy(0), deal.keptBy(1)};
        step.shownSeat = seat;
        std::vector<RFBHandClass> lines = showLines(four, deal.starterId, seat, false);
        const int points = pointsOf(lines);
        step.caption = names[static_cast<std::size_t>(seat)] + "'s hand: " + std::to_string(points);
        score(std::move(lines));
        steps.push_back(step);
    }
    if (deal.crib.size() != 4) {
        return steps;
    }
    step.kind = ReplayStep::Kind::ShowCrib;
    step.cribShown = true;
    step.shownSeat = dealer;
    // The caption needs the points of these lines, so it is made before score() takes them over.
    std::vector<RFBHandClass> lines = showLines(deal.crib, deal.starterId, dealer, true);
    step.caption = names[static_cast<std::size_t>(dealer)] + "'s crib: " + std::to_string(pointsOf(lines));
    score(std::move(lines));
    steps.push_back(step);
    return steps;
}
