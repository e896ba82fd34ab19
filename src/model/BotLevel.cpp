/*
 * Converts levels to and from their names and steps through them in the order of allBotLevels.
 */
#include "model/BotLevel.h"

std::optional<BotLevel> botLevelFromName(const std::string& name)
{
    for (BotLevel level : allBotLevels())
        if (name == botLevelName(level))
            return level;
    return std::nullopt;
}

const char* botLevelName(BotLevel level)
{
    switch (level) {
    case BotLevel::EXPERT:
        return "expert";
    case BotLevel::MASTER:
        return "master";
    default:
        return "normal";
    }
}

BotLevel nextBotLevel(BotLevel level)
{
    const auto levels = allBotLevels();
    // Stops one short so that i + 1 stays in range; the last level finds no match and wraps round.
    for (std::size_t i = 0; i + 1 < levels.size(); ++i)
        if (levels[i] == level)
            return levels[i + 1];
    return levels.front();
}
