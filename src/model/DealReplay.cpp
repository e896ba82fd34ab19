/*
 * Builds both decks from the seed once, in the constructor, and answers every query from those two
 * members without changing them.
 */
#include "model/DealReplay.h"

DealReplay::DealReplay(const DealShuffle::Seed& seed)
    : m_deal(DealShuffle::deck(seed, DealShuffle::Use::Deal)), m_cut(DealShuffle::deck(seed, DealShuffle::Use::Cut))
{
}

std::array<int, 6> DealReplay::dealtTo(int seat) const
{
    std::array<int, 6> cards{};
    const std::size_t first = seat == 0 ? 0 : 6;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        cards[i] = m_deal[first + i];
    }
    return cards;
}

int DealReplay::starter() const
{
    return m_deal[12];
}

std::optional<std::vector<int>> DealReplay::cutCards(const std::vector<int>& places) const
{
    std::vector<int> pile(m_cut.begin(), m_cut.end());
    std::vector<int> taken;
    for (int place : places) {
        if (place < 0 || static_cast<std::size_t>(place) >= pile.size()) {
            return std::nullopt;
        }
        taken.push_back(pile[static_cast<std::size_t>(place)]);
        // Closing the gap moves the later cards down one place, so cuts at 3 and 3 take the cards
        // first spread at places 3 and 4.
        pile.erase(pile.begin() + place);
    }
    return taken;
}
