#include "screens/CardLayer.h"

#include "display/AdsHook.h"
#include "display/GameConfig.h"
#include "display/UserPreferences.h"
#include "engine/Director.h"
#include "engine/ControlButton.h"
#include "engine/Label.h"
#include "engine/ActionInterval.h"
#include "model/HandIds.h"
#include "model/RfbCardClass.h"
#include "screens/CardSprite.h"
#include "screens/GameView.h"
#include "screens/HintControl.h"
#include "screens/TableLayout.h"
#include "ui/VoUI.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace {

constexpr int kCardsInDeck = 52;
// The highest count a card may bring the table to.
constexpr int kMaxCount = 31;
// Cards a seat keeps once it has thrown to the crib.
constexpr int kHandAfterDiscard = 4;
// A card chosen for the crib rises this share of its height.
constexpr float kChosenLift = 0.15f;
// Above every card, whose drawing order follows its place across the table.
constexpr int kHintZOrder = 100000;
// How long the reason a card stays is read before it fades.
constexpr float kRefusalShownTime = 1.5f;
constexpr float kRefusalFadeTime = 0.3f;
// Earlier counts lie face up at half size, each showing the index at its left edge.
constexpr float kWasteScale = 0.5f;
constexpr float kWasteStep = 0.375f;
// Cards kept clear of the window's edge, in units.
constexpr float kEdgeMargin = 10.0f;
constexpr float kAsideGap = 6.0f;

bool isPile(int handId)
{
    return handId == HAND_DECK || handId == HAND_TABLE || handId == HAND_CRIB || handId == HAND_WASTE;
}

// Rank first, then suit, as a player sorts a hand.
int sortKey(int cardId)
{
    return RfbCardClass::getRankFromId(cardId) * 4 + (cardId - 1) / 13;
}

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
        m_state = CribbageGameState();
    }
    updateCards();
    if (static_cast<int>(getChildrenCount()) != kCardsInDeck) {
        return false;
    }
    {
        m_newState = false;
    }
    m_hint = HintControl::create();
    if (m_hint == nullptr) {
        return false;
    }
    addChild(m_hint, kHintZOrder);
    m_refusal = engine::Label::create("", "Helvetica-Bold", GameConfig::Ins()->getAbsoluteFontSize(FONTSIZE_MEDIUM));
    if (m_refusal == nullptr) {
        return false;
    }
    m_throwButton = VoUI::getButtonWithText("Throw", GameConfig::Ins()->getFontName("arial").c_str(), FONTSIZE_SMALL);
    if (m_throwButton == nullptr) {
        return false;
    }
    m_throwButton->addTargetWithActionForControlEvents(this, &CardLayer::throwChosen,
                                                       engine::Control::EventType::TOUCH_UP_INSIDE);
    m_throwButton->setVisible(false);
    addChild(m_throwButton, kHintZOrder + 1);
    m_refusal->setColor(engine::Color3B(255, 230, 120));
    m_refusal->setOpacity(0);
    addChild(m_refusal, kHintZOrder + 1);
    UserPreferences* preferences = UserPreferences::getInstance();
    preferences->setNumTimesStartInfoShowed(preferences->getNumTimesStartInfoShowed() + 1);
    return true;
}

void CardLayer::gameStateFromServer(const RFBGameStateClass& state)
{
    static_cast<RFBGameStateClass&>(m_state) = state;
    m_newState = true;
}

void CardLayer::gameViewChanged(const GameView& view, Change change)
{
    if (change == Change::State) {
        gameStateFromServer(view.state);
    }
}

bool CardLayer::applyNewState(const std::function<void(CribbageGameState&)>& apply)
{
    if (!m_newState) {
        return false;
    }
    // Cleared first: a state told of while `apply` runs is taken up at the next call.
    m_newState = false;
    apply(m_state);
    return true;
}

bool CardLayer::holdingCut() const
{
    return engine::Director::getInstance()->getTotalTime() < m_cutShownUntil;
}

void CardLayer::onBeforeDraw()
{
    if (holdingCut()) {
        return;
    }
    bool arrived;
    {
        arrived = m_newState;
        m_newState = false;
    }
    if (arrived) {
        AdsHook::checkAndShowAds();
        updateCards();
    }
    // The player's cards wait, unlit, until the card that made the count can be read.
    const bool countComing = !isCountSettled();
    for (CardSprite* view : m_views) {
        if (view != nullptr) {
            view->holdGlow(countComing);
        }
    }
}

bool CardLayer::isCountSettled() const
{
    if (m_state.getGameStage() != STAGE_PEGGING) {
        return true;
    }
    for (std::size_t v = 0; v < m_views.size(); ++v) {
        const CardPlaces::Place* place = m_places.placeOf(static_cast<int>(v));
        const CardSprite* view = m_views[v];
        if (view != nullptr && place != nullptr && place->handId == HAND_TABLE &&
            !(view->isAtRest() && view->isShowingFace())) {
            return false;
        }
    }
    return true;
}

std::optional<int> CardLayer::localPlayerId() const
{
    if (m_view == nullptr) {
        return std::nullopt;
    }
    return m_view->myClientId;
}

bool CardLayer::holdsLocalHand(const std::optional<int>& me) const
{
    return me.has_value() && m_state.getHandByID(*me) != nullptr;
}

std::vector<int> CardLayer::seatOrder(const RFBHandClass& hand, int& slots)
{
    const int count = static_cast<int>(hand.cards.size());
    std::vector<int> ids;
    for (const RfbCardClass& card : hand.cards) {
        ids.push_back(card.id);
    }
    const bool hidden = std::any_of(ids.begin(), ids.end(), [](int id) { return id == 0; });
    if (hidden) {
        // Blanks cannot be told apart, nor sorted: each keeps its own place.
        std::vector<int> places(static_cast<size_t>(count));
        std::iota(places.begin(), places.end(), 0);
        m_dealtPlaces.erase(hand.id);
        slots = count;
        return places;
    }
    std::vector<int>& dealt = m_dealtPlaces[hand.id];
    const bool keepPlaces = m_state.getGameStage() == STAGE_DISCARD && !dealt.empty() &&
                            std::all_of(ids.begin(), ids.end(), [&dealt](int id) {
                                return std::find(dealt.begin(), dealt.end(), id) != dealt.end();
                            });
    if (!keepPlaces) {
        // A card taken to the crib leaves a gap instead of closing up the hand under the finger;
        // every other layout sorts afresh.
        dealt = ids;
        std::stable_sort(dealt.begin(), dealt.end(), [](int a, int b) { return sortKey(a) < sortKey(b); });
    }
    std::vector<int> places(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        places[static_cast<size_t>(i)] = static_cast<int>(std::find(dealt.begin(), dealt.end(), ids[static_cast<size_t>(i)]) - dealt.begin());
    }
    slots = keepPlaces ? static_cast<int>(dealt.size()) : count;
    return places;
}

void CardLayer::updateCards()
{
    const std::vector<RFBHandClass> hands = m_state.hands;
    const std::optional<int> me = localPlayerId();
    keepChoiceInHand(me);
    const bool cribShow = m_state.getGameStage() == STAGE_SHOW_CRIB;
    const std::vector<CardSprite*> views = viewsForCards(hands);
    std::size_t next = 0;
    for (const RFBHandClass& hand : hands) {
        const int count = static_cast<int>(hand.cards.size());
        const bool seat = !isPile(hand.id);
        int slots = count;
        std::vector<int> places(static_cast<size_t>(count));
        std::iota(places.begin(), places.end(), 0);
        if (seat) {
            places = seatOrder(hand, slots);
        }
        // The crib shown from the cribber's hand: its cards take the hand's row, the cribber's own
        // (turned down again) go aside, so no row runs over the crib box or off the window.
        std::vector<bool> aside(static_cast<size_t>(count), false);
        int shownCount = count;
        int asideCount = 0;
        if (seat && cribShow) {
            for (int i = 0; i < count; ++i) {
                aside[static_cast<size_t>(i)] = !hand.cards[static_cast<size_t>(i)].faceUpPublic;
                asideCount += aside[static_cast<size_t>(i)] ? 1 : 0;
            }
            shownCount = count - asideCount;
            if (shownCount == 0) {
                asideCount = 0;
                std::fill(aside.begin(), aside.end(), false);
                shownCount = count;
            }
        }
        for (int i = 0; i < count; ++i) {
            const RfbCardClass& card = hand.cards[static_cast<size_t>(i)];
            CardSprite* sprite = views[next++];
            if (sprite == nullptr) {
                continue;
            }
            engine::Vec2 target;
            float scale = getScaleForHand(hand.id);
            if (asideCount > 0) {
                // Places among the cards of the same group, in rank order.
                int place = 0;
                for (int j = 0; j < count; ++j) {
                    if (aside[static_cast<size_t>(j)] == aside[static_cast<size_t>(i)] &&
                        places[static_cast<size_t>(j)] < places[static_cast<size_t>(i)]) {
                        ++place;
                    }
                }
                if (aside[static_cast<size_t>(i)]) {
                    target = getAsidePosition(hand.id, place);
                    scale = kAsideScale;
                } else {
                    target = getPositionForHand(hand.id, place, shownCount);
                }
            } else {
                target = getPositionForHand(hand.id, places[static_cast<size_t>(i)], slots);
            }
            if (me.has_value() && hand.id == *me && isChosen(card.id)) {
                // Chosen for the crib: lifted out of the row until thrown or taken back.
                target.y += kChosenLift * scale * m_cardHeight;
            }
            sprite->setTargetPosition(target);
            // Cards further right are drawn above their left neighbours.
            sprite->setTargetZOrder(std::trunc(10.0f * target.x));
            sprite->setTargetScale(scale);
            sprite->setTargetRotation(getRotationForHand(hand.id));
            sprite->setElasticMove(getIfElasticMove(hand.id) != 0.0f);
            sprite->setFaceUp(isFaceUp(card, hand, me));
            if (isPlayable(card.id, hand, me)) {
                if (!sprite->isHighLighted()) {
                    sprite->highLight(m_state.getGameStage() == STAGE_CUT);
                }
            } else {
                sprite->stopHighLight();
            }
        }
    }
    showThrowButton(me);
    if (m_state.getGameStage() == STAGE_CUT_DONE) {
        // Both cut cards arrive and turn up; then they stay in sight a while before the deal takes
        // them back.
        m_cutShownUntil = engine::Director::getInstance()->getTotalTime() + CardSprite::kMoveTime +
                          2.0f * CardSprite::kTurnHalfTime + kCutReadingTime;
    }
    if (m_hint != nullptr) {
        m_hint->follow(m_state, holdsLocalHand(me) ? me : std::nullopt, *this);
    }
}

void CardLayer::relayout()
{
    setContentSize(GameConfig::Ins()->m_winSize);
    if (m_hint != nullptr) {
        m_hint->layOut();
    }
    updateCards();
}

bool CardLayer::areCardsShown(const std::vector<int>& cardIds)
{
    {
        // A state not yet laid out may still move the cards.
        if (m_newState || holdingCut()) {
            return false;
        }
    }
    for (int id : cardIds) {
        const auto* sprite = dynamic_cast<CardSprite*>(getChildByTag(id));
        // Face up where it belongs: a card still gliding there is not read yet.
        if (sprite != nullptr && (!sprite->isShowingFace() || sprite->getNumberOfRunningActions() > 0 ||
                                  sprite->getPosition() != sprite->getTargetPosition())) {
            return false;
        }
    }
    return true;
}

std::vector<CardSprite*> CardLayer::viewsForCards(const std::vector<RFBHandClass>& hands)
{
    std::vector<CardPlaces::Place> places;
    std::vector<int> placeOfCard;
    for (const RFBHandClass& hand : hands) {
        for (int i = 0; i < static_cast<int>(hand.cards.size()); ++i) {
            const int id = hand.cards[i].id;
            // Only the 52 cards and blanks are drawn; anything else in a broken state is left out.
            if (id < 0 || id > kCardsInDeck) {
                placeOfCard.push_back(-1);
                continue;
            }
            placeOfCard.push_back(static_cast<int>(places.size()));
            places.push_back({hand.id, i, id});
        }
    }
    const std::vector<int> chosen = m_places.assign(places);
    while (static_cast<int>(m_views.size()) < m_places.viewCount()) {
        // Made with the card it is first needed for; a view that cannot be made stays empty.
        const int id = m_places.cardIdOf(static_cast<int>(m_views.size()));
        m_views.push_back(addCardWithId(id < 0 ? 0 : id));
    }
    for (int v = 0; v < static_cast<int>(m_views.size()); ++v) {
        CardSprite* view = m_views[static_cast<std::size_t>(v)];
        if (view == nullptr) {
            continue;
        }
        if (m_places.isPlaced(v)) {
            const int id = m_places.cardIdOf(v);
            view->setCardId(id);
            view->setTag(id);
            continue;
        }
        // A card the state holds in no pile (a hand waiting for its show) waits face down under
        // the deck rather than lying where it was last seen.
        const engine::Vec2 target = getPositionForHand(HAND_DECK, 0, 1);
        view->setTargetPosition(target);
        view->setTargetZOrder(0.0f);
        view->setTargetScale(getScaleForHand(HAND_DECK));
        view->setTargetRotation(getRotationForHand(HAND_DECK));
        view->setElasticMove(false);
        view->setFaceUp(false);
        view->stopHighLight();
    }
    std::vector<CardSprite*> result;
    for (int at : placeOfCard) {
        const int view = at < 0 ? -1 : chosen[static_cast<std::size_t>(at)];
        result.push_back(view < 0 ? nullptr : m_views[static_cast<std::size_t>(view)]);
    }
    return result;
}

const CardPlaces::Place* CardLayer::placeOf(const CardSprite* card) const
{
    for (std::size_t v = 0; v < m_views.size(); ++v) {
        if (m_views[v] == card) {
            return m_places.placeOf(static_cast<int>(v));
        }
    }
    return nullptr;
}

bool CardLayer::isFaceUp(const RfbCardClass& card, const RFBHandClass& hand, const std::optional<int>& me) const
{
    // A card the player may not see has nothing to show but its back.
    if (card.id == 0) {
        return false;
    }
    if (card.faceUpPublic) {
        return true;
    }
    if (card.faceUpOwner && me.has_value() && hand.id == *me) {
        return true;
    }
    // Earlier counts: every card of them was laid face up for all to see.
    if (hand.id == HAND_WASTE) {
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
    case STAGE_CUT: {
        // The spread deck glows only while the player's own cut is awaited.
        const RFBHandClass* mine = me.has_value() ? m_state.getHandByID(*me) : nullptr;
        return hand.id == HAND_TABLE && mine != nullptr && mine->getNumCards() == 0;
    }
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
    CardSprite* card = cardId == 0 ? CardSprite::createBlank() : CardSprite::create(cardId);
    if (card == nullptr) {
        return nullptr;
    }
    addChild(card);
    card->setTarget(this, &CardLayer::cardClicked);
    card->setTag(cardId);
    if (m_cardHeight == 0.0f) {
        m_cardHeight = card->getContentSize().height;
        m_cardWidth = card->getContentSize().width;
    }
    return card;
}

engine::Vec2 CardLayer::getPositionForHand(int handId, int index, int count)
{
    const float H = GameConfig::Ins()->m_winSize.height;
    const TableLayout layout = TableLayout::current();
    engine::Vec2 anchor;
    float step;
    float spread = 1.0f;
    switch (handId) {
    case HAND_DECK:
        // Only staggers the stack a little.
        anchor = layout.deck;
        step = layout.deckStep;
        break;
    case HAND_TABLE: {
        const GameStateStage stage = m_state.getGameStage();
        if (stage == STAGE_CUT || stage == STAGE_CUT_DONE) {
            anchor = layout.cut;
            step = layout.cutStep;
        } else {
            step = layout.countStep;
            // A long count moves right rather than past the left edge (or into the crib box).
            const float firstCentre = layout.countClearLeft + kEdgeMargin + layout.countScale * m_cardWidth / 2.0f;
            anchor = engine::Vec2(std::max(layout.countMinX, firstCentre + step * static_cast<float>(count) / 2.0f),
                                  layout.countY);
        }
        break;
    }
    case HAND_CRIB:
        anchor = isHandAtBottom(m_state.getCribberId_()) ? layout.cribBottom : layout.cribTop;
        step = layout.cribStep;
        break;
    case HAND_WASTE: {
        // A row beside the count, on the side away from the crib, from the left edge inwards.
        const float width = kWasteScale * m_cardWidth;
        float y = layout.wasteY;
        if (y < 0.0f) {
            const float gap = (layout.countScale + kWasteScale) * m_cardHeight / 2.0f + kEdgeMargin;
            y = isHandAtBottom(m_state.getCribberId_()) ? layout.countY + gap : layout.countY - gap;
        }
        return engine::Vec2(kEdgeMargin + width / 2.0f + kWasteStep * width * static_cast<float>(index), y);
    }
    default:
        // A seat's hand; the one at the top is smaller and closer together.
        spread = getScaleForHand(handId);
        if (isHandAtBottom(handId)) {
            // Centred between the controls beside it, so that six cards touch none of them.
            step = layout.bottomHandStep;
            return engine::Vec2(layout.bottomHandX + step * (static_cast<float>(index) - static_cast<float>(count - 1) / 2.0f),
                                std::trunc(layout.bottomHandLift * m_cardHeight));
        }
        step = layout.topHandStep;
        anchor = engine::Vec2(layout.topHandX, std::trunc(H - layout.topHandDrop * m_cardHeight));
        break;
    }
    const float offset = (step * static_cast<float>(index) - step * static_cast<float>(count) / 2.0f) * spread;
    return engine::Vec2(anchor.x + offset, anchor.y);
}

float CardLayer::getScaleForHand(int handId)
{
    const TableLayout layout = TableLayout::current();
    switch (handId) {
    case HAND_DECK:
        return layout.deckScale;
    case HAND_TABLE:
        return layout.countScale;
    case HAND_CRIB:
        return layout.cribScale;
    case HAND_WASTE:
        return kWasteScale;
    default:
        return isHandAtBottom(handId) ? layout.bottomHandScale : layout.topHandScale;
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

engine::Vec2 CardLayer::getAsidePosition(int handId, int index)
{
    // Beside the seat's row towards the left, clear of the crib box and of the corner buttons.
    const engine::Size win = GameConfig::Ins()->m_winSize;
    const TableLayout layout = TableLayout::current();
    const float width = kAsideScale * m_cardWidth;
    const float height = kAsideScale * m_cardHeight;
    const float step = width + kAsideGap;
    const bool bottom = isHandAtBottom(handId);
    const float left = bottom ? layout.asideBottomLeft : layout.asideTopLeft;
    float y = bottom ? layout.asideBottomY : layout.asideTopY;
    if (y < 0.0f) {
        y = bottom ? kEdgeMargin + height / 2.0f : win.height - kEdgeMargin - height / 2.0f;
    }
    return engine::Vec2(left + width / 2.0f + step * static_cast<float>(index), y);
}

bool CardLayer::isHandAtBottom(int handId)
{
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
    // A card flying in or turning has not been seen yet: it cannot be chosen. The cut alone takes
    // a card face down.
    if (!card->isAtRest() || (m_state.getGameStage() != STAGE_CUT && !card->isShowingFace())) {
        return;
    }
    bool layOut = false;
    {
        RFBHandClass* mine = m_state.getHandByID(*me);
        if (mine == nullptr) {
            return;
        }
        const GameStateStage stage = m_state.getGameStage();
        if (stage == STAGE_CUT) {
            // Cut from the spread deck only: the server refuses any other card, and taking one
            // into the copy would leave the player's hand looking full until the next state.
            RFBHandClass* table = m_state.getHandByID(HAND_TABLE);
            const CardPlaces::Place* place = placeOf(card);
            if (mine->getNumCards() == 0 && table != nullptr && place != nullptr && place->handId == HAND_TABLE &&
                place->index < table->getNumCards() && m_actions != nullptr && m_actions->SendCutAtPlaceToServer(place->index)) {
                // Named by its place, the card need not be known: the server takes the one lying there.
                RfbCardClass taken = table->cards[static_cast<size_t>(place->index)];
                taken.faceUpPublic = true;
                taken.faceUpOwner = true;
                std::vector<RfbCardClass> rest = table->cards;
                rest.erase(rest.begin() + place->index);
                table->clear();
                for (const RfbCardClass& left : rest) {
                    table->addCard(left);
                }
                mine->addCard(taken);
                m_places.noteMove(HAND_TABLE, place->index, *me, mine->getNumCards() - 1, taken.id);
                layOut = true;
            } else if (cardId != 0 && mine->getNumCards() == 0 && table != nullptr && table->isCardIdInHand(cardId)) {
                // Without the extension a card is named by its id; a blank cannot be, the server
                // would refuse card 0.
                m_state.MoveCard(cardId, *me, true, true);
                sendMove(cardId, HAND_TABLE, *me, true, true);
                layOut = true;
            }
        } else if (cardId == 0) {
            // Only the cut can take a card the player may not see.
        } else if (stage == STAGE_DISCARD) {
            // A tap chooses a card for the crib, a second takes it back; the Throw button sends them.
            if (mine->getNumCards() > kHandAfterDiscard && mine->isCardIdInHand(cardId)) {
                const auto at = std::find(m_chosen.begin(), m_chosen.end(), cardId);
                if (at != m_chosen.end()) {
                    m_chosen.erase(at);
                    layOut = true;
                } else if (static_cast<int>(m_chosen.size()) < mine->getNumCards() - kHandAfterDiscard) {
                    m_chosen.push_back(cardId);
                    layOut = true;
                }
            }
        } else if (stage == STAGE_PEGGING) {
            if (m_state.getCurrentTurnPlayerId() == *me && mine->isCardIdInHand(cardId) && isCountSettled()) {
                if (RfbCardClass::getRank10FromId(cardId) + m_state.getSumOnTable() <= kMaxCount) {
                    m_state.MoveCard(cardId, HAND_TABLE, true, true);
                    sendMove(cardId, *me, HAND_TABLE, true, true);
                    layOut = true;
                } else {
                    refuse(card, "Over 31");
                }
            }
        }
    }
    if (layOut) {
        updateCards();
    }
}

bool CardLayer::isChosen(int cardId) const
{
    return std::find(m_chosen.begin(), m_chosen.end(), cardId) != m_chosen.end();
}

void CardLayer::keepChoiceInHand(const std::optional<int>& me)
{
    const RFBHandClass* mine = me.has_value() ? m_state.getHandByID(*me) : nullptr;
    if (mine == nullptr || m_state.getGameStage() != STAGE_DISCARD) {
        m_chosen.clear();
        return;
    }
    std::erase_if(m_chosen, [mine](int id) { return !mine->isCardIdInHand(id); });
    const int wanted = std::max(0, mine->getNumCards() - kHandAfterDiscard);
    if (static_cast<int>(m_chosen.size()) > wanted) {
        m_chosen.resize(static_cast<std::size_t>(wanted));
    }
}

void CardLayer::showThrowButton(const std::optional<int>& me)
{
    if (m_throwButton == nullptr) {
        return;
    }
    const RFBHandClass* mine = me.has_value() ? m_state.getHandByID(*me) : nullptr;
    const int wanted = mine != nullptr ? mine->getNumCards() - kHandAfterDiscard : 0;
    const TableLayout layout = TableLayout::current();
    m_throwButton->setPosition(layout.throwButton.centreFor(m_throwButton->getContentSize()));
    m_throwButton->setVisible(m_state.getGameStage() == STAGE_DISCARD && wanted > 0 &&
                              static_cast<int>(m_chosen.size()) == wanted);
}

void CardLayer::throwChosen(engine::Ref*)
{
    const std::optional<int> me = localPlayerId();
    RFBHandClass* mine = me.has_value() ? m_state.getHandByID(*me) : nullptr;
    if (mine == nullptr || m_state.getGameStage() != STAGE_DISCARD) {
        return;
    }
    const std::vector<int> chosen = m_chosen;
    m_chosen.clear();
    for (int cardId : chosen) {
        if (mine->isCardIdInHand(cardId) && mine->getNumCards() > kHandAfterDiscard) {
            m_state.MoveCard(cardId, HAND_CRIB, false, true);
            sendMove(cardId, *me, HAND_CRIB, false, true);
        }
    }
    updateCards();
}

void CardLayer::refuse(CardSprite* card, const std::string& why)
{
    card->shake();
    if (m_refusal == nullptr) {
        return;
    }
    const float above = card->getScale() * card->getContentSize().height / 2.0f + m_refusal->getContentSize().height;
    m_refusal->stopAllActions();
    m_refusal->setString(why);
    m_refusal->setPosition(card->getPosition() + engine::Vec2(0.0f, above));
    m_refusal->setOpacity(255);
    m_refusal->runAction(engine::Sequence::create(engine::DelayTime::create(kRefusalShownTime),
                                                  engine::FadeOut::create(kRefusalFadeTime), nullptr));
}

void CardLayer::sendMove(int cardId, int fromHandId, int toHandId, bool faceUpForAll, bool faceUpForOwner)
{
    if (m_actions != nullptr) {
        m_actions->SendMoveCardToServer(cardId, fromHandId, toHandId, faceUpForAll, faceUpForOwner);
    }
}

bool CardLayer::canAdsBeShown()
{
    const int stage = m_state.getGameStage();
    return stage < STAGE_NEW_GAME || stage == STAGE_DEAL || stage == 12 || stage > STAGE_GAME_OVER_PENDING;
}
