#pragma once

#include "app/AppRecords.h"

// One whole deal whose every score is known: the player (seat 0, the pone) keeps the three fives
// and the jack of spades and cuts the five of spades (29), the computer (seat 1, the dealer) keeps
// ace to four (7) and its crib of K, Q, 9, 10 scores 6. The pegging gives the computer a fifteen
// and a last card, the player the last card of all.
inline DealRecord twentyNineDeal()
{
    DealRecord deal;
    deal.dealNumber = 1;
    deal.dealerSeat = 1;
    deal.dealt[0] = {5, 18, 31, 50, 13, 12};
    deal.dealt[1] = {14, 15, 29, 30, 48, 49};
    deal.crib = {13, 12, 48, 49};
    deal.starterId = 44;
    deal.pegging = {{0, 5}, {1, 30}, {0, 18}, {1, 14}, {0, 31}, {1, 29}, {1, 15}, {0, 50}};
    deal.points[0] = {1, 29, 0, 0};
    deal.points[1] = {3, 7, 6, 0};
    deal.scoresAfter = {30, 16};
    return deal;
}

// A finished game against the computer, the player in seat 0.
inline AppGame computerGame(int myScore, int otherScore, std::time_t started)
{
    AppGame game;
    game.game.mode = GameRecord::Mode::Computer;
    game.game.names = {"Bo", "Computer"};
    game.game.scores = {myScore, otherScore};
    game.game.winnerSeat = myScore > otherScore ? 0 : 1;
    game.game.started = started;
    game.game.ended = started + 600;
    game.mySeat = 0;
    return game;
}
