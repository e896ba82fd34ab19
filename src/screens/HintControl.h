#pragma once

#include "engine/Layer.h"
#include "model/ExpertDiscard.h"
#include "model/RFBGameStateClass.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {
class ControlButton;
class Label;
}  // namespace engine

class CardLayer;
class CardSprite;

// The table's hint: a button that turns hints on and off, and while they are on, the expert
// computer player's advice for the local player. At the discard it names the two cards to throw
// with the points they are expected to bring and rings them; in the pegging it rings the card the
// expert would lay. It lives on the card table, which hands it every state it lays out.
// UI thread only.
class HintControl : public engine::Layer {
public:
    // None when the button cannot be made.
    static HintControl* create();
    bool init() override;
    // Places the button and the advice for the window's shape.
    void layOut();

    // The state the table has just laid out and the local seat (none for a watcher). Shows the
    // button only while the seat has a discard or a play to make.
    void follow(const RFBGameStateClass& state, std::optional<int> seatId, CardLayer& cards);

    // The button's handler.
    void toggle(engine::Ref* sender);
    bool isOn() const { return m_on; }

    engine::ControlButton* getButton() const { return m_button; }
    engine::Label* getAdvice() const { return m_advice; }
    // The cards ringed now, in no particular order.
    const std::vector<int>& getMarkedCards() const { return m_marked; }

    // The advice line for a discard, as "Throw K♠ 5♣: 16.2 points expected (hand 9.5, crib +6.6)".
    static std::string discardText(const DiscardChoice& choice);
    // "A♠", "10♥", "K♦": the way the table writes a card.
    static std::string cardText(int cardId);

    std::string getDescription() const override { return "HintControl"; }

protected:
    HintControl() = default;

private:
    void refresh();
    void mark(const std::vector<int>& cardIds);
    void showAdvice(const std::string& text);

    bool m_on = false;
    engine::ControlButton* m_button = nullptr;
    engine::Label* m_advice = nullptr;
    std::vector<int> m_marked;
    // What was last followed, so that a toggle can show or hide the advice at once.
    RFBGameStateClass m_state;
    std::optional<int> m_seat;
    // Not owned: the table this control is a child of.
    CardLayer* m_cards = nullptr;
    // The discard advice is taken while all six cards are held and kept for the rest of the discard.
    std::optional<DiscardChoice> m_discard;
};
