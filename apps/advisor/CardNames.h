#pragma once

#include <optional>
#include <string>

// Cards written rank then suit: A 2 3 4 5 6 7 8 9 T J Q K, then S H D C ("TH", "5S"), in either case.
std::optional<int> cardFromName(const std::string& name);
std::string nameOfCard(int id);
