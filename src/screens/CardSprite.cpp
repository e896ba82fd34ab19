#include "screens/CardSprite.h"

#include "engine/ActionEase.h"
#include "engine/ActionInterval.h"
#include "ui/VoSprite.h"

namespace {

const char* const kBackFile = "cards/back.jpg";
const char* const kHighlightFile = "cards/cardhighlight.png";
// Above this horizontal scale the front counts as shown.
constexpr float kFaceUpScale = 0.1f;
constexpr float kElasticPeriod = 0.9f;
constexpr float kPulseTime = 0.5f;
constexpr float kGlowChangesPerSecond = 15.0f;
// The spread deck: fifty-two glows drawn at each change.
constexpr float kSlowPulseTime = 1.0f;
constexpr float kSlowGlowChangesPerSecond = 7.0f;
constexpr float kTurnSkew = 5.0f;
// The wobble: this far each way, a few times, quickly; it ends where it began.
constexpr float kShakeOffset = 8.0f;
constexpr float kShakeStepTime = 0.05f;
constexpr int kShakeTag = 0x5a4b;

} // namespace

CardSprite* CardSprite::create(int cardId)
{
    auto* card = new CardSprite();
    if (!card->initWithId(cardId)) {
        // A new object starts with one reference. Failure gives it back at once; success hands it
        // to the autorelease pool, so the caller has to add the card to a parent or retain it to
        // keep it.
        card->release();
        return nullptr;
    }
    card->autorelease();
    return card;
}

CardSprite* CardSprite::createBlank()
{
    auto* card = new CardSprite();
    // This goes round initWithId, which refuses id 0 because that id has no file name.
    if (!card->initWithFace(0, kBackFile)) {
        card->release();
        return nullptr;
    }
    card->autorelease();
    return card;
}

bool CardSprite::initWithId(int cardId)
{
    const std::string faceFile = getCardFileNameFromId(cardId);
    return !faceFile.empty() && initWithFace(cardId, faceFile);
}

bool CardSprite::initWithFace(int cardId, const std::string& faceFile)
{
    if (!engine::Layer::init()) {
        return false;
    }
    m_cardId = cardId;
    m_front = VoSprite::create(faceFile.c_str());
    m_back = VoSprite::create(kBackFile);
    m_highlight = VoSprite::create(kHighlightFile);
    if (m_front == nullptr || m_back == nullptr || m_highlight == nullptr) {
        return false;
    }
    // In this order, so the highlight is drawn over whichever side shows.
    addChild(m_front);
    addChild(m_back);
    addChild(m_highlight);

    const engine::Size size = m_back->getContentSize();
    setContentSize(size);
    const engine::Vec2 centre(size.width / 2, size.height / 2);
    m_front->setPosition(centre);
    m_back->setPosition(centre);
    m_highlight->setPosition(centre);
    m_highlight->setOpacity(0);
    m_highlight->setColor(engine::Color3B::YELLOW);

    // The scales and m_faceUp have to agree from the start, or the first onBeforeDraw would begin
    // a turn. A new card therefore lies face down until setFaceUp(true).
    m_front->setScaleX(0.0f);
    m_back->setScaleX(1.0f);
    m_faceUp = false;

    ignoreAnchorPointForPosition(false);
    setTouchEnabled(true);
    setTouchMode(engine::Touch::DispatchMode::ONE_BY_ONE);
    return true;
}

void CardSprite::setCardId(int cardId)
{
    if (cardId == m_cardId) {
        return;
    }
    // Stored before the face is looked up, so a card that becomes a blank reports id 0 while its
    // old front stays in place.
    m_cardId = cardId;
    const std::string faceFile = getCardFileNameFromId(cardId);
    VoSprite* front = faceFile.empty() ? nullptr : VoSprite::create(faceFile.c_str());
    if (front == nullptr) {
        return;
    }
    // The new face takes the old one's place and fold; a turn under way starts again from there.
    front->setPosition(m_front->getPosition());
    front->setScaleX(m_front->getScaleX());
    front->setSkewY(m_front->getSkewY());
    front->setVisible(m_front->isVisible());
    // The old front may be freed here, so everything the new one takes over from it is read
    // beforehand.
    m_front->removeFromParent();
    m_front = front;
    // Below the back and the highlight, as the first face was.
    addChild(m_front, -1);
}

std::string CardSprite::getCardFileNameFromId(int cardId)
{
    // The check also guards the array below: id 53 would give prefix index 4, one past the end.
    if (cardId < 1 || cardId > 52) {
        return "";
    }
    static const char* const prefixes[] = {"cards/d", "cards/h", "cards/c", "cards/s"};
    // The last card of a suit leaves remainder 0 and has to become 13. Id 13 gives
    // "cards/d13.png", id 14 gives rank 1 with prefix 1, "cards/h1.png", and id 52 gives
    // "cards/s13.png".
    const int rank = cardId % 13 == 0 ? 13 : cardId % 13;
    return std::string(prefixes[(cardId - 1) / 13]) + std::to_string(rank) + ".png";
}

engine::Rect CardSprite::rect() const
{
    return engine::Rect(engine::Vec2::ZERO, getContentSize());
}

bool CardSprite::isCurrentlyFaceUp() const
{
    // Reads what is drawn, not the wanted side in m_faceUp; onBeforeDraw needs the difference
    // between the two to know that a turn is due.
    return m_front->getScaleX() > kFaceUpScale;
}

bool CardSprite::isShowingFace() const
{
    // The scale alone is not enough: a front about to fold away waits out the move at full width,
    // and only its running action tells that it is on its way down.
    return m_front->getScaleX() > 0.99f && m_front->getNumberOfRunningActions() == 0;
}

void CardSprite::setFaceUpForce(bool faceUp)
{
    // Wanted side and scales change together, so onBeforeDraw finds nothing left to turn.
    m_faceUp = faceUp;
    m_back->setScaleX(faceUp ? 0.0f : 1.0f);
    m_front->setScaleX(faceUp ? 1.0f : 0.0f);
}

void CardSprite::highLight(bool slowly)
{
    // The glow waits for the player, often for long: it changes (and so is drawn) at a low rate.
    const float time = slowly ? kSlowPulseTime : kPulseTime;
    const float rate = slowly ? kSlowGlowChangesPerSecond : kGlowChangesPerSecond;
    m_highlight->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::EaseSteps::createAtRate(engine::FadeIn::create(time), rate),
        engine::EaseSteps::createAtRate(engine::FadeOut::create(time), rate), nullptr)));
}

void CardSprite::stopHighLight()
{
    m_highlight->stopAllActions();
    // Stopping can catch the overlay half faded in, so it is cleared explicitly.
    m_highlight->setOpacity(0);
}

bool CardSprite::isHighLighted() const
{
    return m_highlight->getNumberOfRunningActions() > 0;
}

bool CardSprite::isTurnSettled() const
{
    const float front = m_front->getScaleX();
    const float back = m_back->getScaleX();
    return m_front->getNumberOfRunningActions() == 0 && m_back->getNumberOfRunningActions() == 0 &&
           (m_faceUp ? front == 1.0f && back == 0.0f : back == 1.0f && front == 0.0f);
}

bool CardSprite::isAtRest() const
{
    return getNumberOfRunningActions() == 0 && m_targetPosition.x == getPositionX() &&
           m_targetPosition.y == getPositionY() && isTurnSettled();
}

void CardSprite::shake()
{
    if (!isAtRest()) {
        return;
    }
    engine::Action* wobble = engine::Sequence::create(
        engine::MoveBy::create(kShakeStepTime, engine::Vec2(kShakeOffset, 0.0f)),
        engine::MoveBy::create(2.0f * kShakeStepTime, engine::Vec2(-2.0f * kShakeOffset, 0.0f)),
        engine::MoveBy::create(2.0f * kShakeStepTime, engine::Vec2(2.0f * kShakeOffset, 0.0f)),
        engine::MoveBy::create(kShakeStepTime, engine::Vec2(-kShakeOffset, 0.0f)),
        // Exactly where it lay, whatever the sums of the steps gave.
        engine::MoveTo::create(0.0f, getPosition()), nullptr);
    wobble->setTag(kShakeTag);
    runAction(wobble);
}

bool CardSprite::isShaking() const
{
    return getActionByTag(kShakeTag) != nullptr;
}

void CardSprite::draw(engine::Renderer*, const engine::DrawState&) {}

void CardSprite::onBeforeDraw()
{
    // A side folded to no width is hidden: a turned or rotated image of zero width would still
    // leave a hairline across the side that shows.
    m_front->setVisible(m_front->getScaleX() != 0.0f);
    m_back->setVisible(m_back->getScaleX() != 0.0f);
    // A glow on a card still flying in or turning would invite a tap on a card not yet seen.
    m_highlight->setVisible(isAtRest() && !m_glowHeld);
    // A card in motion finishes first; the latest targets are taken up afterwards.
    if (getNumberOfRunningActions() > 0 || m_front->getNumberOfRunningActions() > 0 ||
        m_back->getNumberOfRunningActions() > 0) {
        return;
    }
    if (m_targetPosition.x != getPositionX() || m_targetPosition.y != getPositionY()) {
        startMove();
    }
    if (m_faceUp && !isCurrentlyFaceUp()) {
        startTurn(m_back, m_front);
    } else if (!m_faceUp && isCurrentlyFaceUp()) {
        startTurn(m_front, m_back);
    } else if (!isTurnSettled()) {
        // A turn cut short by a new one can leave the side that should hide part-way open (and
        // drawn over the other): the turn is finished toward the side that shows.
        if (m_faceUp) {
            startTurn(m_back, m_front);
        } else {
            startTurn(m_front, m_back);
        }
    }
}

void CardSprite::startMove()
{
    engine::ActionInterval* move = engine::Spawn::create(engine::MoveTo::create(kMoveTime, m_targetPosition),
                                                         engine::ScaleTo::create(kMoveTime, m_targetScale),
                                                         engine::RotateTo::create(kMoveTime, m_targetRotation),
                                                         nullptr);
    if (m_elastic) {
        runAction(engine::EaseElasticIn::create(move, kElasticPeriod));
    } else {
        runAction(engine::EaseSineOut::create(move));
    }
    // The order changes as the move begins, so the card travels at the level of its destination.
    setLocalZOrder(static_cast<int>(m_targetZOrder));
}

void CardSprite::startTurn(VoSprite* hide, VoSprite* show)
{
    hide->stopAllActions();
    show->stopAllActions();
    // Both wait out the move, so the card turns once it has arrived: one side folds away, then
    // the other unfolds with a little twist.
    hide->runAction(engine::Sequence::create(
        engine::DelayTime::create(kMoveTime),
        engine::Spawn::create(engine::ScaleTo::create(kTurnHalfTime, 0.0f, 1.0f),
                              engine::SkewTo::create(kTurnHalfTime, 0.0f, -kTurnSkew), nullptr),
        nullptr));
    // Counted from the start, the hidden side folds from 0.7 to 1.05 seconds and this one opens
    // from 1.05 to 1.4. The extra half-turn delay keeps the two from overlapping. The skew of no
    // duration sets the tilt from which the side straightens as it opens.
    show->runAction(engine::Sequence::create(
        engine::DelayTime::create(kMoveTime), engine::DelayTime::create(kTurnHalfTime),
        engine::Spawn::create(engine::ScaleTo::create(kTurnHalfTime, 1.0f, 1.0f),
                              engine::Sequence::create(engine::SkewTo::create(0.0f, 0.0f, kTurnSkew),
                                                       engine::SkewTo::create(kTurnHalfTime, 0.0f, 0.0f), nullptr),
                              nullptr),
        nullptr));
}

bool CardSprite::isTouchOnCard(const engine::Touch* touch) const
{
    // The touch is brought into the card's own coordinates, so the plain rectangle test still
    // holds for a moved, scaled or rotated card.
    return rect().containsPoint(convertTouchToNodeSpace(touch));
}

bool CardSprite::onTouchBegan(engine::Touch* touch, engine::Event*)
{
    return isTouchOnCard(touch);
}

void CardSprite::onTouchMoved(engine::Touch*, engine::Event*) {}

void CardSprite::onTouchEnded(engine::Touch* touch, engine::Event*)
{
    // Sliding off before lifting the finger cancels the tap. m_tap is empty until setTarget is
    // called, and calling an empty std::function throws.
    if (isTouchOnCard(touch) && m_tap) {
        m_tap(this);
    }
}

void CardSprite::onTouchCancelled(engine::Touch*, engine::Event*) {}
