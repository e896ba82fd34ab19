#pragma once

#include "model/RFBGameStateClass.h"

// The rules of a round of two-seat cribbage over the game-state record. The room calls them stage by
// stage on its timers and moves the stage itself; the rules keep nothing of their own.
class CribbageGameState : public RFBGameStateClass {
public:
    // A new record in STAGE_IDLE.
    CribbageGameState();

    void showCardsForCut();
    bool isCutComplete() const;
    void setCribberIdFromCut();
    void collectAllToDeckAndFlush();
    void distrubute6Each();
    bool isCribFull() const;
    void openStartCard();
    void checkTwoForHeels();
    int getNonCribberId() const;
    int getSumOnTable() const;
    bool canThrowOnTable(int id) const;
    void moveTableCardsToWaste();
    bool isAllPlayersEmpty() const;
    bool isAllPlayersOK() const;
    // Shows and scores the cribber's hand (true) or the other seat's (false).
    void showHand(bool cribber);
    void showCrib();
    void switchCribber();
    bool IsGameOver() const;

    // The score that wins: the game ends the moment a seat reaches it.
    static constexpr int kWinningScore = 121;
    // Credits a seat with score lines one at a time, in order, appending each to the score lines.
    // A seat that reaches kWinningScore has won there: its peg stays at kWinningScore and the
    // lines after that one are not made. Returns the points added.
    int addScoreLines(int seatId, const std::vector<RFBHandClass>& lines);

private:
    RFBHandClass* seatById(int id);
    // Moves every card of one pile onto another, top card first, as fresh cards.
    void movePileReversed(int fromId, int toId);
    // The start card appended to a copy of the cards, when the deck still has one.
    RFBHandClass withStartCard(const RFBHandClass& cards) const;
    // Credits the seat with the show's lines (fifteens, flush, pairs, runs, nob, in that order).
    void scoreShow(const RFBHandClass& hand, int seatId, bool isCrib);
};
