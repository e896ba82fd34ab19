#pragma once

#include "display/AdsInterface.h"
#include "engine/Geometry.h"
#include "model/CribbageGameState.h"
#include "model/RFBGameStateClass.h"
#include "screens/CardPlaces.h"
#include "screens/GameViewListener.h"
#include "screens/TableActions.h"
#include "ui/XTLayer.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class ControlButton;
class Label;
class Ref;
}

class CardSprite;
class HintControl;

// The card table: every card of the latest game state drawn where it belongs (deck, the spread
// for the cut, both hands, crib, the count on the table and the waste), and taps on cards turned
// into moves. The layer decides each card's place, size, turn and face; each CardSprite glides
// there by itself. A card the player may not see comes as a blank (id 0) in its place and is drawn
// as a back there; CardPlaces picks the view of every card, so a known card keeps its view (tagged
// with its id) and a blank turns over where it lies once it becomes known. Once made, views stay.
//
// UI thread only: a state the game manager's view tells of is copied in and taken up on the next
// frame.
class CardLayer : public XTLayer, public AdsInterface, public GameViewListener {
public:
    // None when the cards cannot be made.
    static CardLayer* create();
    // A layer without cards still takes states over; create() makes the table. Public, and so is
    // the destructor, so the hand-over also works for a layer that is a plain object.
    CardLayer();
    ~CardLayer() override;
    // Makes all 52 cards, stacked face down on the deck, and counts the visit.
    bool init() override;

    // The table's view (the player's id) and where moves go; neither owned, either may be null.
    void setTable(const GameView* view, TableActions* actions)
    {
        m_view = view;
        m_actions = actions;
    }

    // Copies the state in and sets the new-state flag.
    void gameStateFromServer(const RFBGameStateClass& state);
    void gameViewChanged(const GameView& view, Change change) override;
    // When a state arrived since the last call, runs `apply` on the copy and clears the flag.
    // Returns whether it ran.
    bool applyNewState(const std::function<void(CribbageGameState&)>& apply);

    // Gives every card of the state copy its target place, size, turn, face and pulse. A seat's
    // hand is laid out in order of rank; while discarding, the cards left keep their places; in the
    // show of the crib the cribber's own counted cards are set aside, face down, beside the crib's.
    void updateCards();
    // Lays the table out again for a window of another shape: every card glides to its new place.
    void relayout();
    // Makes the card's sprite, tagged with the id and tapping into cardClicked; none if it cannot.
    CardSprite* addCardWithId(int cardId);
    // Where the view lies in the state copy as last laid out; none for a view without a place.
    const CardPlaces::Place* placeOf(const CardSprite* card) const;

    // Table geometry of the state copy: where the card at `index` of a hand of `count` cards
    // goes, and the hand's scale, rotation (degrees) and elastic easing (non-zero: elastic).
    engine::Vec2 getPositionForHand(int handId, int index, int count);
    float getScaleForHand(int handId);
    float getRotationForHand(int handId);
    float getIfElasticMove(int handId);
    // Whether a seat's hand is drawn at the bottom: the player's own, or for a watcher the seat
    // with the lower id.
    bool isHandAtBottom(int handId);
    // Where the card at `index` of those set aside from a seat's hand goes (the cribber's own
    // cards while the crib is shown), and their scale.
    engine::Vec2 getAsidePosition(int handId, int index);
    static constexpr float kAsideScale = 0.4f;

    // Whether every one of these cards shows its face, turned all the way, where the latest state
    // puts it. An id the table has no card for counts as shown.
    bool areCardsShown(const std::vector<int>& cardIds);

    // How long the cut cards stay in sight once both have turned up, before the next state is laid
    // out.
    static constexpr float kCutReadingTime = 2.5f;

    // A tap on a card: the cut, a discard to the crib or a card laid on the count, when the stage
    // and the rules allow it; the move is made in the copy at once and sent to the server.
    void cardClicked(CardSprite* card);

    // No ads from the cut to the deal, nor from the discards to the end of the game.
    bool canAdsBeShown() override;

    // Takes up a state that arrived since the last frame.
    void onBeforeDraw() override;

    std::string getDescription() const override { return "CardLayer"; }

    // The height of a card at scale 1; 0 until the first card is made.
    float getCardHeight() const { return m_cardHeight; }
    // The hint button and its advice, above the cards; none on a layer without cards.
    HintControl* getHintControl() const { return m_hint; }
    // Says, for a moment, why the card just tapped cannot be laid ("Over 31").
    engine::Label* getRefusalNote() const { return m_refusal; }
    // Shown once the cards the crib needs are chosen; sends them.
    engine::ControlButton* getThrowButton() const { return m_throwButton; }
    // The cards chosen for the crib and not yet thrown, in the order chosen.
    const std::vector<int>& getChosenCards() const { return m_chosen; }

private:
    // The local player's id, none without a game manager.
    std::optional<int> localPlayerId() const;
    // Whether the state copy holds the local player's own hand.
    bool holdsLocalHand(const std::optional<int>& me) const;
    bool isFaceUp(const RfbCardClass& card, const RFBHandClass& hand, const std::optional<int>& me) const;
    bool isPlayable(int cardId, const RFBHandClass& hand, const std::optional<int>& me) const;
    // The place of each card of a seat's hand among `slots` places: by rank, or while discarding
    // the places the cards had when dealt. A hand of cards the player may not see keeps its order.
    std::vector<int> seatOrder(const RFBHandClass& hand, int& slots);
    // Whether the layout waits, so the cut cards can be read.
    bool holdingCut() const;
    // The view of every card of `hands`, in order (none for a card left out), made as needed and
    // showing the card's id; views left without a card wait face down under the deck.
    std::vector<CardSprite*> viewsForCards(const std::vector<RFBHandClass>& hands);

    void sendMove(int cardId, int fromHandId, int toHandId, bool faceUpForAll, bool faceUpForOwner);
    // Outside the pegging, or every card of the count arrived and face up.
    bool isCountSettled() const;
    bool isChosen(int cardId) const;
    // Forgets chosen cards that left the hand, and every choice outside the discard.
    void keepChoiceInHand(const std::optional<int>& me);
    void showThrowButton(const std::optional<int>& me);
    void throwChosen(engine::Ref* sender);
    // The card shakes and the note above it says why it stays.
    void refuse(CardSprite* card, const std::string& why);

    const GameView* m_view = nullptr;
    TableActions* m_actions = nullptr;
    CribbageGameState m_state;
    bool m_newState = false;
    float m_cardHeight = 0.0f;
    HintControl* m_hint = nullptr;
    engine::Label* m_refusal = nullptr;
    engine::ControlButton* m_throwButton = nullptr;
    std::vector<int> m_chosen;
    float m_cardWidth = 0.0f;
    // Each seat's cards in the order dealt out to places, kept while the seat discards.
    std::map<int, std::vector<int>> m_dealtPlaces;
    // Until this frame time (seconds) no new state is laid out: the cut is being read.
    double m_cutShownUntil = -1.0;
    // Which view shows which card, and the views in the order CardPlaces numbers them.
    CardPlaces m_places{52};
    std::vector<CardSprite*> m_views;
};
