#pragma once

#include <vector>

// What a seat knows when it is to lay a card: its own cards, the cards laid face up this deal and
// the start card. Nothing of the opponent's hand, the crib or the deck beneath the start card.
struct PeggingView {
    // The cards it still holds.
    std::vector<int> hand;
    // This count's cards, oldest first.
    std::vector<int> pile;
    // How many cards at the top of the pile are its own. From one on, the opponent said go on the
    // lowest of them, so it holds nothing that fits the count it was left then.
    int mineOnTop = 0;
    // The cards of the earlier counts of this deal.
    std::vector<int> played;
    // 0 when unknown.
    int starter = 0;
    // The four cards it kept, when it knows them all (its show is then known); may be empty.
    std::vector<int> kept;
    int theirCards = 4;
    bool dealer = false;
    int myScore = 0;
    int theirScore = 0;
};
