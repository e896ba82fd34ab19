#pragma once

#include "model/PeggingView.h"

#include <array>
#include <functional>
#include <vector>

// Chooses the card a seat lays from what it sees; it is asked only when a card fits.
using PeggingChooser = std::function<int(const PeggingView&)>;

// Plays out one deal's pegging from the two seats' kept cards, seat 1 dealing, as the room runs
// it: the non-dealer lays first, a seat that cannot lay passes, the count ends when neither can.
// Returns the points each seat pegged (the last card and 31 included).
std::array<int, 2> playOutPegging(const std::array<std::vector<int>, 2>& kept, int starter,
                                  const std::array<int, 2>& scores, const std::array<PeggingChooser, 2>& choose);
