/*
 * Converts between two-character card names and the card ids 1 to 52, which run suit by suit in
 * blocks of thirteen.
 */
#include "CardNames.h"

#include "model/RfbCardClass.h"

#include <cctype>

namespace {

constexpr const char* kRanks = "A23456789TJQK";
// In suit-number order: diamonds, hearts, clubs, spades.
constexpr const char* kSuits = "DHCS";

}

std::optional<int> cardFromName(const std::string& name)
{
    if (name.size() != 2)
        return std::nullopt;
    const std::string ranks = kRanks;
    const std::string suits = kSuits;
    // toupper needs a value in the range of unsigned char, hence the cast for characters beyond
    // ASCII.
    const auto r = ranks.find(static_cast<char>(std::toupper(static_cast<unsigned char>(name[0]))));
    const auto s = suits.find(static_cast<char>(std::toupper(static_cast<unsigned char>(name[1]))));
    if (r == std::string::npos || s == std::string::npos)
        return std::nullopt;
    // "TH" has r 9 and s 1, giving 13 + 9 + 1 = 23; nameOfCard reverses it.
    return static_cast<int>(s * 13 + r + 1);
}

std::string nameOfCard(int id)
{
    if (id < 1 || id > 52)
        return "??";
    return std::string{kRanks[rank13(id) - 1], kSuits[(id - 1) / 13]};
}
