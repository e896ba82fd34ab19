#pragma once

#include <array>
#include <optional>
#include <string>

// How a computer seat plays: the described player ("normal"), the expert, or the master, which
// plays as the expert does with a pegging search allowed more nodes that keeps in mind where the
// opponent said go earlier in the deal, and a discard that also weighs how the kept cards peg.
enum class BotLevel { NORMAL, EXPERT, MASTER };

// Weakest first: the order a menu offers them in.
constexpr std::array<BotLevel, 3> allBotLevels() { return {BotLevel::NORMAL, BotLevel::EXPERT, BotLevel::MASTER}; }

// "normal", "expert" or "master"; nothing for any other text.
std::optional<BotLevel> botLevelFromName(const std::string& name);
const char* botLevelName(BotLevel level);
// The next level up, the weakest after the strongest: what a menu button that cycles them shows next.
BotLevel nextBotLevel(BotLevel level);
