#pragma once

#include <optional>
#include <string>

// How a computer seat plays: the described player ("normal") or the expert.
enum class BotLevel { NORMAL, EXPERT };

// "normal" or "expert"; nothing for any other text.
std::optional<BotLevel> botLevelFromName(const std::string& name);
const char* botLevelName(BotLevel level);
