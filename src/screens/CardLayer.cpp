#include "screens/CardLayer.h"

#include "display/AdsHook.h"
#include "display/GameConfig.h"
#include "display/UserPreferences.h"
#include "model/HandIds.h"
#include "model/RfbCardClass.h"
#include "screens/CardSprite.h"
#include "screens/GameManager.h"
#include "screens/GameStateCopy.h"
#include "screens/HintControl.h"

#include <cmath>
#include <vector>

namespace {

constexpr int kCardsInDeck = 52;
// The highest count a card may bring the table to.
constexpr int kMaxCount = 31;
// Above every card, whose drawing order follows its place across the table.
constexpr int kHintZOrder = 100000;

} // namespace

CardLayer* CardLayer::create()
{
    return finishCreate(new CardLayer());
}

CardLayer::CardLayer() = default;

CardLayer::~CardLayer() = default;

bool CardLayer::init()
{
    if (!XTLayer::init()) {
        return false;
    }
    // The gesture layer hears every touch that no card claimed.
    setTouchEnabled(true);
    {
        std::lock_guard<std::recursive_mutex> lock(m_stateLock);
        m_state = CribbageGameState();
    }
    updateCards();
    if (static_cast<int>(getChildrenCount()) != kCardsInDeck) {
        return false;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(m_stateLock);
        m_newState = false;
    }
    m_hint = HintControl::create();
    if (m_hint == nullptr) {
        return false;
    }
    addChild(m_hint, kHintZOrder);
    UserPreferences* preferences = UserPreferences::getInstance();
    preferences->setNumTimesStartInfoShowed(preferences->getNumTimesStartInfoShowed() + 1);
    return true;
}

void CardLayer::gameStateFromServer(const RFBGameStateClass& state)
{
    std::lock_guard<std::recursive_mutex> lock(m_stateLock);
    if (GameStateCopy::copy(state, m_state)) {
        m_newState = true;
    }
}

bool CardLayer::applyNewState(const std::function<void(CribbageGameState&)>& apply)
{
    std::lock_guard<std::recursive_mutex> lock(m_stateLock);
    if (!m_newState) {
        return false;
    }
    apply(m_state);
    m_newState = false;
    return true;
}

void CardLayer::onBeforeDraw()
{
    bool arrived;
    {
        std::lock_guard<std::recursive_mutex> lock(m_stateLock);
        arrived = m_newState;
        m_newState = false;
    }
    if (arrived) {
        AdsHook::checkAndShowAds();
        updateCards();
    }
}

std::optional<int> CardLayer::localPlayerId() const
{
    if (m_gameManager == nullptr) {
        return std::nullopt;
    }
    return m_gameManager->getMyClientId();
}

bool CardLayer::holdsLocalHand(const std::optional<int>& me) const
{
    return me.has_value() && m_state.getHandByID(*me) != nullptr;
}

void CardLayer::updateCards()
{
    std::lock_guard<std::recursive_mutex> lock(m_stateLock);
    const std::vector<RFBHandClass> hands = m_state.hands;
    const std::optional<int> me = localPlayerId();
    for (const RFBHandClass& hand : hands) {
        const int count = static_cast<int>(hand.cards.size());
        for (int i = 0; i < count; ++i) {
            const RfbCardClass& card = hand.cards[i];
            // Only the 52 real cards have a sprite; anything else in a broken state is left out.
            if (card.id < 1 || card.id > kCardsInDeck) {
                continue;
            }
            auto* sprite = dynamic_cast<CardSprite*>(getChildByTag(card.id));
            if (sprite == nullptr) {
                sprite = addCardWithId(card.id);
                if (sprite == nullptr) {
                    continue;
                }
            }
            const engine::Vec2 target = getPositionForHand(hand.id, i, count);
            sprite->setTargetPosition(target);
            // Cards further right are drawn above their left neighbours.
            sprite->setTargetZOrder(std::trunc(10.0f * target.x));
            sprite->setTargetScale(getScaleForHand(hand.id));
            sprite->setTargetRotation(getRotationForHand(hand.id));
            sprite->setElasticMove(getIfElasticMove(hand.id) != 0.0f);
            sprite->setFaceUp(isFaceUp(card, hand, me));
            if (isPlayable(card.id, hand, me)) {
                if (!sprite->isHighLighted()) {
                    sprite->highLight();
                }
            } else {
                sprite->stopHighLight();
            }
        }
    }
    if (m_hint != nullptr) {
        m_hint->follow(m_state, holdsLocalHand(me) ? me : std::nullopt, *this);
    }
}

bool CardLayer::isFaceUp(const RfbCardClass& card, const RFBHandClass& hand, const std::optional<int>& me) const
{
    if (card.faceUpPublic) {
        return true;
    }
    if (card.faceUpOwner && me.has_value() && hand.id == *me) {
        return true;
    }
    if (!me.has_value()) {
        return false;
    }
    if (holdsLocalHand(me)) {
        return false;
    }
    // A watcher sees both seats' cards.
    return hand.isBot || hand.isPlayer;
}

bool CardLayer::isPlayable(int cardId, const RFBHandClass& hand, const std::optional<int>& me) const
{
    switch (m_state.getGameStage()) {
    case STAGE_CUT:
        return true;
    case STAGE_DISCARD:
        return me.has_value() && hand.id == *me;
    case STAGE_PEGGING:
        return me.has_value() && hand.id == *me && m_state.getCurrentTurnPlayerId() == *me &&
               RfbCardClass::getRank10FromId(cardId) + m_state.getSumOnTable() <= kMaxCount;
    default:
        return false;
    }
}

CardSprite* CardLayer::addCardWithId(int cardId)
{
    CardSprite* card = CardSprite::create(cardId);
    if (card == nullptr) {
        return nullptr;
    }
    addChild(card);
    card->setTarget(this, &CardLayer::cardClicked);
    card->setTag(cardId);
    if (m_cardHeight == 0.0f) {
        m_cardHeight = card->getContentSize().height;
    }
    return card;
}

engine::Vec2 CardLayer::getPositionForHand(int handId, int index, int count)
{
    std::lock_guard<std::recursive_mutex> lock(m_stateLock);
    const engine::Size win = GameConfig::Ins()->m_winSize;
    const float W = win.width;
    const float H = win.height;
    engine::Vec2 anchor;
    float step;
    float spread = 1.0f;
    switch (handId) {
    case HAND_DECK:
        // Only staggers the stack a little.
        anchor = engine::Vec2(0.9f * W, 0.5f * H);
        step = 0.1f;
        break;
    case HAND_TABLE: {
        const GameStateStage stage = m_state.getGameStage();
        if (stage == STAGE_CUT || stage == STAGE_CUT_DONE) {
            anchor = engine::Vec2(0.5f * W, 0.5f * H);
            step = W / 100.0f;
        } else {
            anchor = engine::Vec2(0.15f * W, 0.5f * H);
            step = W / 30.0f;
        }
        break;
    }
    case HAND_CRIB:
        anchor = engine::Vec2(0.1f * W, isHandAtBottom(m_state.getCribberId_()) ? 0.25f * H : 0.75f * H);
        step = W / 100.0f;
        break;
    case HAND_WASTE:
        anchor = engine::Vec2(0.03f * W, 0.6f * H);
        step = W / 100.0f;
        break;
    default:
        // A seat's hand; the one at the top is smaller and closer together.
        spread = getScaleForHand(handId);
        step = W / 9.0f;
        if (isHandAtBottom(handId)) {
            anchor = engine::Vec2(0.5f * W, std::trunc(0.55f * m_cardHeight));
        } else {
            anchor = engine::Vec2(0.5f * W, std::trunc(H - 0.3f * m_cardHeight));
        }
        break;
    }
    const float offset = (step * static_cast<float>(index) - step * static_cast<float>(count) / 2.0f) * spread;
    return engine::Vec2(anchor.x + offset, anchor.y);
}

float CardLayer::getScaleForHand(int handId)
{
    switch (handId) {
    case HAND_DECK:
    case HAND_TABLE:
        return 0.7f;
    case HAND_CRIB:
        return 0.6f;
    case HAND_WASTE:
        return 0.2f;
    default:
        return isHandAtBottom(handId) ? 1.0f : 0.5f;
    }
}

float CardLayer::getRotationForHand(int handId)
{
    switch (handId) {
    case HAND_TABLE:
        // Ends as 0 does, the shorter way round: a card laid on the table does not spin.
        return 360.0f;
    case HAND_CRIB:
        return -180.0f;
    default:
        return 0.0f;
    }
}

float CardLayer::getIfElasticMove(int handId)
{
    return handId == HAND_CRIB ? 1.0f : 0.0f;
}

bool CardLayer::isHandAtBottom(int handId)
{
    std::lock_guard<std::recursive_mutex> lock(m_stateLock);
    const std::optional<int> me = localPlayerId();
    if (holdsLocalHand(me)) {
        return handId == *me;
    }
    // A watcher: the seat with the lower id sits at the bottom.
    for (const RFBHandClass& hand : m_state.hands) {
        if ((hand.isPlayer || hand.isBot) && hand.id != handId) {
            return handId <= hand.id;
        }
    }
    return false;
}

void CardLayer::cardClicked(CardSprite* card)
{
    const int cardId = card->getCardId();
    const std::optional<int> me = localPlayerId();
    if (!me.has_value()) {
        return;
    }
    bool layOut = false;
    {
        std::lock_guard<std::recursive_mutex> lock(m_stateLock);
        RFBHandClass* mine = m_state.getHandByID(*me);
        if (mine == nullptr) {
            return;
        }
        const GameStateStage stage = m_state.getGameStage();
        if (stage == STAGE_CUT) {
            // Cut from the spread deck only: the server refuses any other card, and taking one
            // into the copy would leave the player's hand looking full until the next state.
            const RFBHandClass* table = m_state.getHandByID(HAND_TABLE);
            if (mine->getNumCards() == 0 && table != nullptr && table->isCardIdInHand(cardId)) {
                m_state.MoveCard(cardId, *me, true, true);
                m_gameManager->SendMoveCardToServer(cardId, HAND_TABLE, *me, true, true);
                layOut = true;
            }
        } else if (stage == STAGE_DISCARD) {
            if (mine->getNumCards() > 4 && mine->isCardIdInHand(cardId)) {
                m_state.MoveCard(cardId, HAND_CRIB, false, true);
                m_gameManager->SendMoveCardToServer(cardId, *me, HAND_CRIB, false, true);
                layOut = true;
            }
        } else if (stage == STAGE_PEGGING) {
            if (m_state.getCurrentTurnPlayerId() == *me && mine->isCardIdInHand(cardId)) {
                if (RfbCardClass::getRank10FromId(cardId) + m_state.getSumOnTable() <= kMaxCount) {
                    m_state.MoveCard(cardId, HAND_TABLE, true, true);
                    m_gameManager->SendMoveCardToServer(cardId, *me, HAND_TABLE, true, true);
                }
                layOut = true;
            }
        }
    }
    if (layOut) {
        updateCards();
    }
}

bool CardLayer::canAdsBeShown()
{
    std::lock_guard<std::recursive_mutex> lock(m_stateLock);
    const int stage = m_state.getGameStage();
    return stage < STAGE_NEW_GAME || stage == STAGE_DEAL || stage == 12 || stage > STAGE_GAME_OVER_PENDING;
}
