#pragma once

#include "engine/Layer.h"

#include <functional>
#include <string>

class VoSprite;

// One card of the table. It shows its face or its back and glides, scales and turns toward the
// place its layer gives it, taking up a new target once its running moves have ended. It is a
// touchable layer, not a sprite: the front, back and highlight are its children, all centred in a
// content rectangle the size of the back, and the card itself is placed by its centre.
class CardSprite : public engine::Layer {
public:
    // None when the card's images cannot be loaded (an id outside 1 to 52 has no face).
    static CardSprite* create(int cardId);
    // A card the player may not see (id 0): it only ever shows its back.
    static CardSprite* createBlank();
    bool initWithId(int cardId);
    // The card this view shows from now on: a known card takes its face; a blank (0) keeps the
    // face it had, which is only ever folded away. The layer keeps the tag in step.
    void setCardId(int cardId);

    // "cards/d1.png" .. "cards/s13.png"; empty for an id outside 1 to 52.
    static std::string getCardFileNameFromId(int cardId);

    // What a tap calls: a member of `target` taking the card. The target is not retained; the
    // layer that owns the card is its target and outlives it.
    template <typename T>
    void setTarget(T* target, void (T::*handler)(CardSprite*))
    {
        m_tap = [target, handler](CardSprite* card) { (target->*handler)(card); };
    }

    int getCardId() const { return m_cardId; }
    // The content rectangle in the card's own coordinates.
    engine::Rect rect() const;

    bool isCurrentlyFaceUp() const;
    // Face up and turned all the way: the face can be read.
    bool isShowingFace() const;
    // Shows the side at once, without turning.
    void setFaceUpForce(bool faceUp);

    // Arrived and turned: no move or turn under way or still to start. Only a card at rest takes taps
    // and shows its glow.
    bool isAtRest() const;
    // A short side-to-side wobble where it lies: the card cannot go where it was sent.
    void shake();
    bool isShaking() const;
    // Keeps the glow hidden while something else must be seen first (a card still coming to the
    // count).
    void holdGlow(bool held) { m_glowHeld = held; }

    // Pulses the yellow overlay until stopHighLight; it shows while the card is at rest. The spread
    // deck's many cards pulse `slowly`: half as fast, changing at a lower rate, so the table waiting
    // for the cut is drawn seldom.
    void highLight(bool slowly = false);
    void stopHighLight();
    bool isHighLighted() const;

    // Where the card goes, once its running moves have ended.
    void setTargetPosition(const engine::Vec2& position) { m_targetPosition = position; }
    const engine::Vec2& getTargetPosition() const { return m_targetPosition; }
    // A whole number: the drawing order once the card moves.
    void setTargetZOrder(float z) { m_targetZOrder = z; }
    float getTargetZOrder() const { return m_targetZOrder; }
    void setTargetScale(float scale) { m_targetScale = scale; }
    float getTargetScale() const { return m_targetScale; }
    // Degrees; reached the shorter way round.
    void setTargetRotation(float degrees) { m_targetRotation = degrees; }
    float getTargetRotation() const { return m_targetRotation; }
    void setFaceUp(bool faceUp) { m_faceUp = faceUp; }
    bool getFaceUp() const { return m_faceUp; }
    void setElasticMove(bool elastic) { m_elastic = elastic; }
    bool getElasticMove() const { return m_elastic; }

    VoSprite* getFront() const { return m_front; }
    VoSprite* getBack() const { return m_back; }
    VoSprite* getHighlight() const { return m_highlight; }

    // The children draw; the card itself draws nothing.
    void draw(engine::Renderer* renderer, const engine::DrawState& state) override;
    // Starts the move and the turn toward the targets when the card is at rest.
    void onBeforeDraw() override;

    // Claims a touch that begins on the card; a claimed touch ending on it is a tap.
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;

    std::string getDescription() const override { return "CardSprite"; }

    // How long a move lasts, and each half of a turn.
    static constexpr float kMoveTime = 0.7f;
    static constexpr float kTurnHalfTime = 0.35f;

protected:
    CardSprite() = default;

private:
    // A blank has no face of its own: its front is the back, never turned up.
    bool initWithFace(int cardId, const std::string& faceFile);
    bool isTouchOnCard(const engine::Touch* touch) const;
    void startMove();
    void startTurn(VoSprite* hide, VoSprite* show);
    bool isTurnSettled() const;

    int m_cardId = 0;
    VoSprite* m_front = nullptr;
    VoSprite* m_back = nullptr;
    VoSprite* m_highlight = nullptr;
    engine::Vec2 m_targetPosition;
    float m_targetZOrder = 0.0f;
    float m_targetScale = 1.0f;
    float m_targetRotation = 0.0f;
    bool m_faceUp = false;
    bool m_elastic = false;
    bool m_glowHeld = false;
    std::function<void(CardSprite*)> m_tap;
};
