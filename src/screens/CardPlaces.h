#pragma once

#include <vector>

// Which card view shows which card of a game state. A state may carry cards the player may not
// see as blanks (id 0) in their places, so a view cannot be found by the card's id alone: every
// view keeps the card it last showed and the place it lay in. A known card keeps the view that
// showed it, even one parked for a while; any other card, blanks included, takes the view that lay in its place, so a blank
// that turns into a known card (the start card, a hand shown) turns over where it lies; what is
// left goes to a view that lay in the same pile, or else to any view no longer needed (a card
// laid from the other hand comes out of that hand). More cards than views make new views, up to
// a limit: a broken state with more cards than a deck leaves the rest out.
//
// For a state without blanks every card keeps one view for good, found by its id.
class CardPlaces {
public:
    struct Place {
        int handId;
        int index;
        // 1 to 52, or 0 for a card the player may not see.
        int cardId;
    };

    explicit CardPlaces(int maxViews) : m_maxViews(maxViews) {}

    // For each of `places` in order, the view that shows it: 0 up to viewCount() - 1, or -1 for a
    // card left out beyond the limit. Views given no place show nothing until a later state needs
    // them.
    std::vector<int> assign(const std::vector<Place>& places);

    // A card moved in the player's own copy before the server's next state: the view at `from`
    // now lies at `to` as `cardId`, and the cards after `from` in its pile close up, so the card
    // moved keeps its view even when it is a blank.
    void noteMove(int fromHandId, int fromIndex, int toHandId, int toIndex, int cardId);

    int viewCount() const { return static_cast<int>(m_views.size()); }
    // The card the view shows since the last assign (0 for a blank); -1 for a view without a place.
    int cardIdOf(int view) const;
    bool isPlaced(int view) const;
    // Where the view lies since the last assign; none for a view without a place.
    const Place* placeOf(int view) const;

private:
    struct View {
        Place last;
        bool placed;
    };

    int m_maxViews;
    std::vector<View> m_views;
};
