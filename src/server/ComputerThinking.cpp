/*
 * Plays the bots in their order on a copy of the request's game and stops at the first that moves,
 * leaving the original untouched.
 */
#include "server/ComputerThinking.h"

ComputerDecision ComputerDecision::of(const ComputerRequest& request)
{
    ComputerDecision decision;
    decision.roomId = request.roomId;
    decision.before = request.game;
    decision.after = std::make_shared<CribbageGameState>(*request.game);
    for (const Bot& bot : request.bots) {
        if (Bot::playturn(*decision.after, bot.id, bot.level) != 0) {
            decision.moved = true;
            break;
        }
    }
    return decision;
}
