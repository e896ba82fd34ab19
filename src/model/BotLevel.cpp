/*
 * Translates between computer levels and their lower-case names; the match is exact, so "Expert"
 * gives nothing.
 */
#include "model/BotLevel.h"

std::optional<BotLevel> botLevelFromName(const std::string& name)
{
    if (name == "normal")
        return BotLevel::NORMAL;
    if (name == "expert")
        return BotLevel::EXPERT;
    return std::nullopt;
}

const char* botLevelName(BotLevel level) { return level == BotLevel::EXPERT ? "expert" : "normal"; }
