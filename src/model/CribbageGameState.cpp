/*
 * Carries out the steps of a deal on one list of hands that holds both seats and piles, told apart
 * by isPlayer. Cards move from the deck to the table, seats, waste and crib, with the last card of
 * a list as its top. After the deal the deck's top card is the start card, which openStartCard
 * turns up, checkTwoForHeels inspects and the shows count in. Points given here go through
 * addScoreLines, which stops at the winning score.
 */
#include "model/CribbageGameState.h"

#include "model/GameText.h"
#include "model/ScoreCalculator.h"

#include <algorithm>

CribbageGameState::CribbageGameState()
{
    stage = STAGE_IDLE;
}

// Gives null for a pile's id as well as for an unknown one, so a pile is not scored or shown as a
// seat.
RFBHandClass* CribbageGameState::seatById(int id)
{
    RFBHandClass* h = getHandByID(id);
    return h && h->isPlayer ? h : nullptr;
}

void CribbageGameState::movePileReversed(int fromId, int toId)
{
    RFBHandClass* from = getHandByID(fromId);
    RFBHandClass* to = getHandByID(toId);
    // Moving a pile onto itself would add to the list being walked and then clear it, losing the
    // cards.
    if (!from || !to || from == to)
        return;
    // Walks from the top down, so the old top card ends up lowest among those moved. Only ids are
    // passed on, not the face-up flags.
    for (auto it = from->cards.rbegin(); it != from->cards.rend(); ++it)
        to->addCard(it->id);
    from->clear();
}

void CribbageGameState::showCardsForCut()
{
    movePileReversed(HAND_DECK, HAND_TABLE);
}

bool CribbageGameState::isCutComplete() const
{
    return std::all_of(hands.begin(), hands.end(), [](const RFBHandClass& h) { return !h.isPlayer || h.count > 0; });
}

void CribbageGameState::setCribberIdFromCut()
{
    // One above the king's 13, so the first card found is accepted. If no seat holds a card, the
    // cribber stays as it was.
    int lowest = 14;
    int cribber = cribberId;
    for (const RFBHandClass& h : hands) {
        if (!h.isPlayer || h.cards.empty())
            continue;
        const int r = h.getTopCard().getRank();
        if (r < lowest) {
            lowest = r;
            cribber = h.id;
        }
    }
    cribberId = cribber;
}

void CribbageGameState::collectAllToDeckAndFlush()
{
    for (RFBHandClass& h : hands)
        h.clear();
    if (RFBHandClass* deck = getHandByID(HAND_DECK))
        initializeHandWithFullDeck(deck, true);
}

void CribbageGameState::distrubute6Each()
{
    RFBHandClass* deck = getHandByID(HAND_DECK);
    if (!deck)
        return;
    // Each seat takes its six cards in one go from the top of the deck; two seats leave 40 of 52.
    for (RFBHandClass& seat : hands) {
        if (!seat.isPlayer)
            continue;
        for (int i = 0; i < 6 && !deck->cards.empty(); ++i) {
            seat.addCard(deck->getTopCard().id);
            deck->cards.pop_back();
            // Popping the list directly does not touch count, so it is set here to match.
            deck->count = static_cast<int>(deck->cards.size());
        }
    }
}

bool CribbageGameState::isCribFull() const
{
    const RFBHandClass* crib = getHandByID(HAND_CRIB);
    return crib && crib->count == 4;
}

void CribbageGameState::openStartCard()
{
    RFBHandClass* deck = getHandByID(HAND_DECK);
    if (deck && !deck->cards.empty())
        deck->cards.back().faceUpPublic = true;
}

void CribbageGameState::checkTwoForHeels()
{
    const RFBHandClass* deck = getHandByID(HAND_DECK);
    RFBHandClass* cribber = seatById(cribberId);
    // Rank 11 is the jack, which as start card earns the cribber two points.
    if (!deck || deck->cards.empty() || !cribber || deck->getTopCard().getRank() != 11)
        return;
    RFBHandClass line;
    line.id = cribberId;
    line.textId = TEXT_HEELS;
    line.score = 2;
    addScoreLines(cribberId, {line});
}

int CribbageGameState::addScoreLines(int seatId, const std::vector<RFBHandClass>& lines)
{
    RFBHandClass* seat = getHandByID(seatId);
    if (!seat)
        return 0;
    const int before = seat->score;
    // With 3 points to go, lines of 2, 2 and 6 add 2 and then 1, and the third is not recorded.
    // The result is 3, the points really gained, not the sum of the lines.
    for (const RFBHandClass& line : lines) {
        if (seat->score >= kWinningScore)
            break;
        addScoreHand(line);
        seat->score = std::min(seat->score + line.score, kWinningScore);
    }
    return seat->score - before;
}

int CribbageGameState::getNonCribberId() const
{
    for (const RFBHandClass& h : hands)
        if (h.isPlayer && h.id != cribberId)
            return h.id;
    return -1;
}

int CribbageGameState::getSumOnTable() const
{
    const RFBHandClass* table = getHandByID(HAND_TABLE);
    return table ? table->getSum10() : 0;
}

bool CribbageGameState::canThrowOnTable(int id) const
{
    const RFBHandClass* h = getHandByID(id);
    if (!h)
        return false;
    const int sum = getSumOnTable();
    // Exactly 31 is allowed: a ten fits at a count of 21 but not at 22.
    return std::any_of(h->cards.begin(), h->cards.end(), [sum](const RfbCardClass& c) { return sum + c.getRank10() <= 31; });
}

void CribbageGameState::moveTableCardsToWaste()
{
    movePileReversed(HAND_TABLE, HAND_WASTE);
}

bool CribbageGameState::isAllPlayersEmpty() const
{
    return std::none_of(hands.begin(), hands.end(), [](const RFBHandClass& h) { return h.isPlayer && !h.cards.empty(); });
}

bool CribbageGameState::isAllPlayersOK() const
{
    // Computer seats count as ready without setting ok; only people are waited for.
    return std::all_of(hands.begin(), hands.end(), [](const RFBHandClass& h) { return !h.isPlayer || h.isBot || h.ok; });
}

// Works on a copy, so the start card is counted without entering the seat's hand or the crib.
RFBHandClass CribbageGameState::withStartCard(const RFBHandClass& cards) const
{
    RFBHandClass scoring = cards;
    const RFBHandClass* deck = getHandByID(HAND_DECK);
    if (deck && !deck->cards.empty())
        scoring.addCard(deck->getTopCard());
    return scoring;
}

void CribbageGameState::scoreShow(const RFBHandClass& hand, int seatId, bool isCrib)
{
    int t = 0;
    std::vector<RFBHandClass> lines;
    auto append = [&](const std::vector<RFBHandClass>& more) { lines.insert(lines.end(), more.begin(), more.end()); };
    // The order matters near the end of a game, because addScoreLines drops the lines after the
    // one that reaches the winning score.
    append(ScoreCalculator::getScoresFor15(hand, seatId, &t));
    append(ScoreCalculator::calculateScoreForFlush(hand, seatId, &t, isCrib));
    append(ScoreCalculator::calculateScoreForPairs(hand, seatId, &t));
    append(ScoreCalculator::calculateScoreForSequences(hand, seatId, &t));
    append(ScoreCalculator::calculateScoreForTheNob(hand, seatId, &t));
    addScoreLines(seatId, lines);
}

void CribbageGameState::showHand(bool cribber)
{
    for (int pile : {HAND_WASTE, HAND_TABLE})
        if (RFBHandClass* h = getHandByID(pile))
            h->clear();

    // With no other seat the id is -1, and seatById lets only a player's hand through.
    RFBHandClass* seat = seatById(cribber ? cribberId : getNonCribberId());
    if (!seat)
        return;
    // The hand is rebuilt from the copy in oldHands, because pegging takes cards out of the seat.
    // Without a saved hand it stays empty.
    seat->clear();
    auto saved = std::find_if(oldHands.begin(), oldHands.end(), [seat](const RFBHandClass& h) { return h.id == seat->id; });
    if (saved != oldHands.end()) {
        for (const RfbCardClass& c : saved->cards) {
            seat->addCard(c.id);
            seat->cards.back().faceUpOwner = true;
            seat->cards.back().faceUpPublic = true;
        }
    }
    clearScoreHands();
    scoreShow(withStartCard(*seat), seat->id, false);
}

// The crib is counted like a hand, nob included, except that its flush needs all five cards.
void CribbageGameState::showCrib()
{
    RFBHandClass* cribber = seatById(cribberId);
    RFBHandClass* crib = getHandByID(HAND_CRIB);
    if (!cribber || !crib)
        return;
    // The cribber's own cards stay in the seat but are turned down, and the crib's are added face
    // up behind them. Scoring below reads the crib pile, so the hand is not counted again.
    for (RfbCardClass& c : cribber->cards) {
        c.faceUpOwner = false;
        c.faceUpPublic = false;
    }
    for (const RfbCardClass& c : crib->cards) {
        cribber->addCard(c.id);
        cribber->cards.back().faceUpOwner = true;
        cribber->cards.back().faceUpPublic = true;
    }
    clearScoreHands();
    scoreShow(withStartCard(*crib), cribberId, true);
    // Emptied last, since both the copying and the scoring read it.
    crib->clear();
}

void CribbageGameState::switchCribber()
{
    for (const RFBHandClass& h : hands) {
        if (h.isPlayer && h.id != cribberId) {
            cribberId = h.id;
            // Without this return, the loop could reach the former cribber, which now differs from
            // cribberId, and switch back.
            return;
        }
    }
}

bool CribbageGameState::IsGameOver() const
{
    return std::any_of(hands.begin(), hands.end(), [](const RFBHandClass& h) { return h.isPlayer && h.score > 120; });
}
