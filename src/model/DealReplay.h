#pragma once

#include "model/DealShuffle.h"

#include <array>
#include <optional>
#include <vector>

// A deal made again from its seed, as anybody who holds the seed can: the six cards each seat was
// dealt, the start card, and the cards the cuts for the deal took from the spread deck.
class DealReplay {
public:
    explicit DealReplay(const DealShuffle::Seed& seed);

    // Seat 0 is the first seat of the game state's hands, which takes the top six cards; seat 1
    // takes the next six. In the order taken.
    std::array<int, 6> dealtTo(int seat) const;
    int starter() const;
    // The cards taken by cuts at these places, in the order made: each place counts in the spread
    // deck as it lay after the cuts before it. Nothing when a place is not in the pile.
    std::optional<std::vector<int>> cutCards(const std::vector<int>& places) const;

    const DealShuffle::Deck& dealDeck() const { return m_deal; }
    const DealShuffle::Deck& cutDeck() const { return m_cut; }

private:
    DealShuffle::Deck m_deal;
    DealShuffle::Deck m_cut;
};
