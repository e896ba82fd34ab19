#include "ScreenTestFixture.h"
#include "TableGame.h"

#include "client/FakeServer.h"
#include "engine/UserDefault.h"
#include "net/RfbExtensionMessages.h"
#include "model/CardVisibility.h"
#include "model/HandIds.h"
#include "net/RfbClientInfo.h"
#include "net/RfbMessages.h"
#include "net/RfbProtocol.h"
#include "screens/CardLayer.h"
#include "screens/CardSprite.h"
#include "screens/GameManager.h"

#include "client/TableManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

// The card table of a player (or a watcher) who gets only the cards they may see.
class HiddenCards : public ScreenTestFixture {
protected:
    void SetUp() override
    {
        openScreens();
        layer = driver->add(CardLayer::create());
        ASSERT_NE(layer, nullptr);
        testing::internal::CaptureStdout();
        manager = clienttest::tableManager(layer, nullptr, nullptr, nullptr);
        testing::internal::GetCapturedStdout();
        giveId(kMe);
        layer->setTable(&manager->getView(), manager.get());
    }

    void giveId(int id) { ::giveId(*manager, id); }

    void TearDown() override
    {
        manager.reset();
        closeScreens();
    }

    void show(const RFBGameStateClass& state)
    {
        layer->gameStateFromServer(state);
        driver->step(1);
        driver->stepFor(2.2f);
    }

    std::vector<CardSprite*> cards() const
    {
        std::vector<CardSprite*> all;
        for (engine::Node* child : layer->getChildren()) {
            if (auto* card = dynamic_cast<CardSprite*>(child)) {
                all.push_back(card);
            }
        }
        return all;
    }

    // The card lying at place `index` of hand `handId`, as the layer laid it out.
    CardSprite* cardAt(int handId, int index) const
    {
        for (CardSprite* card : cards()) {
            const CardPlaces::Place* place = layer->placeOf(card);
            if (place != nullptr && place->handId == handId && place->index == index) {
                return card;
            }
        }
        return nullptr;
    }

    CardLayer* layer = nullptr;
    clienttest::ManagerPtr manager;
};

// Every blank gets a back of its own in its own place, for a seat and for a watcher alike, and the
// cards the viewer may see are where and as they always were.
TEST_F(HiddenCards, EachHiddenCardIsABackInItsOwnPlace)
{
    const RFBGameStateClass full = game(STAGE_DISCARD, {1, 2, 3, 4, 5, 6}, {14, 15, 16, 17, 18, 19});
    struct Case {
        const char* viewer;
        RFBGameStateClass state;
        std::vector<int> handsOfBacks;
    };
    const std::vector<Case> cases = {
        {"seat", CardVisibility::forSeat(full, kMe), {kBot}},
        // A watcher would see both hands face up in a full state; blanks stay backs.
        {"watcher", CardVisibility::forSpectator(full), {kMe, kBot}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewer);
        if (std::string(c.viewer) == "watcher") {
            // Not one of the seats.
            giveId(77);
        }
        show(c.state);
        EXPECT_EQ(cards().size(), 52u);
        std::set<CardSprite*> distinct;
        for (const RFBHandClass& hand : c.state.hands) {
            const int n = static_cast<int>(hand.cards.size());
            for (int i = 0; i < n; ++i) {
                CardSprite* card = cardAt(hand.id, i);
                ASSERT_NE(card, nullptr) << hand.id << " " << i;
                distinct.insert(card);
                EXPECT_EQ(card->getCardId(), hand.cards[static_cast<size_t>(i)].id);
                EXPECT_EQ(card->getTargetPosition(), layer->getPositionForHand(hand.id, i, n));
                EXPECT_EQ(card->getPosition(), card->getTargetPosition());
                if (hand.cards[static_cast<size_t>(i)].id == 0) {
                    EXPECT_FALSE(card->isCurrentlyFaceUp());
                    EXPECT_EQ(card->getTag(), 0);
                }
            }
        }
        EXPECT_EQ(distinct.size(), 52u) << "one card per place";
        for (int handId : c.handsOfBacks) {
            const RFBHandClass* hand = c.state.getHandByID(handId);
            ASSERT_NE(hand, nullptr);
            for (const RfbCardClass& card : hand->cards) {
                EXPECT_EQ(card.id, 0);
            }
        }
        if (std::string(c.viewer) == "seat") {
            for (int i = 0; i < 6; ++i) {
                EXPECT_EQ(cardAt(kMe, i)->getCardId(), i + 1);
                EXPECT_TRUE(cardAt(kMe, i)->isCurrentlyFaceUp());
            }
        }
    }
}

// The other hand shown, then the start card: each blank turns over where it lies, as the same card
// view, and no view is added.
TEST_F(HiddenCards, AHiddenCardThatBecomesKnownTurnsOverWhereItLies)
{
    show(CardVisibility::forSeat(game(STAGE_PEGGING, {1, 2, 3, 4}, {14, 15, 16, 17}), kMe));
    std::vector<CardSprite*> theirs;
    for (int i = 0; i < 4; ++i) {
        theirs.push_back(cardAt(kBot, i));
        ASSERT_NE(theirs.back(), nullptr);
        EXPECT_FALSE(theirs.back()->isCurrentlyFaceUp());
    }
    RFBGameStateClass shown = game(STAGE_SHOW_HAND, {1, 2, 3, 4}, {14, 15, 16, 17});
    for (RfbCardClass& c : shown.getHandByID(kBot)->cards) {
        c.faceUpPublic = true;
    }
    RFBHandClass* deck = shown.getHandByID(HAND_DECK);
    ASSERT_NE(deck, nullptr);
    deck->cards.back().faceUpPublic = true;
    const int start = deck->cards.back().id;
    const int deckCount = static_cast<int>(deck->cards.size());
    CardSprite* top = cardAt(HAND_DECK, deckCount - 1);
    show(CardVisibility::forSeat(shown, kMe));
    EXPECT_EQ(cards().size(), 52u);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cardAt(kBot, i), theirs[static_cast<size_t>(i)]);
        EXPECT_EQ(theirs[static_cast<size_t>(i)]->getCardId(), 14 + i);
        EXPECT_EQ(theirs[static_cast<size_t>(i)]->getTag(), 14 + i);
        EXPECT_TRUE(theirs[static_cast<size_t>(i)]->isCurrentlyFaceUp());
    }
    EXPECT_EQ(cardAt(HAND_DECK, deckCount - 1), top);
    EXPECT_EQ(top->getCardId(), start);
    EXPECT_TRUE(top->isCurrentlyFaceUp());
    // A new deal gathers them all again as backs.
    show(CardVisibility::forSeat(game(STAGE_DEAL, {}, {}), kMe));
    EXPECT_EQ(cards().size(), 52u);
    for (CardSprite* card : cards()) {
        EXPECT_FALSE(card->getFaceUp());
    }
}

// A blank cannot be named by its id: without a way to name its place the tap takes nothing.
TEST_F(HiddenCards, ATapOnAHiddenCardOfTheSpreadDeckTakesNothingWithoutTheExtension)
{
    RFBGameStateClass cut = game(STAGE_CUT, {}, {});
    for (int id = 1; id <= 52; ++id) {
        cut.MoveCard(id, HAND_TABLE, false, false);
    }
    show(CardVisibility::forSeat(cut, kMe));
    CardSprite* spread = cardAt(HAND_TABLE, 20);
    ASSERT_NE(spread, nullptr);
    EXPECT_EQ(spread->getCardId(), 0);
    EXPECT_TRUE(spread->isHighLighted());
    driver->tapNode(spread);
    driver->step(2);
    EXPECT_EQ(cardAt(HAND_TABLE, 20), spread);
    EXPECT_EQ(cardAt(kMe, 0), nullptr);
}

}  // namespace

namespace {

using clienttest::Bytes;

// With the extension the cut names the tapped card's place; the card itself need not be known, and
// it is the tapped card that goes to the player's hand.
TEST_F(HiddenCards, OnTheExtensionATapOnTheSpreadDeckCutsByPlace)
{
    clienttest::FakeServer server;
    engine::UserDefault::getInstance()->setIntegerForKey("serverPort", server.port());
    GameManager::setReconnectDelays(std::chrono::hours(1), std::chrono::hours(1));
    testing::internal::CaptureStdout();
    auto online = clienttest::tableManager(layer, nullptr, nullptr, nullptr);
    online->triggerConnection();
    ASSERT_TRUE(server.accept());
    ASSERT_EQ(server.handshake(RfbProtocol::extendedVersionMessage()), RfbProtocol::extendedVersionMessage());
    for (int i = 0; i < 3; ++i) {
        server.readMessageSkippingPings();
    }
    server.send(clienttest::identityMessage(kMe, "Bob", 4));
    ASSERT_TRUE(clienttest::eventually([&] { return online->getMyClientId() == kMe; }));
    testing::internal::GetCapturedStdout();
    layer->setTable(&online->getView(), online.get());

    RFBGameStateClass cut = game(STAGE_CUT, {}, {});
    for (int id = 1; id <= 52; ++id) {
        cut.MoveCard(id, HAND_TABLE, false, false);
    }
    show(CardVisibility::forSeat(cut, kMe));
    CardSprite* tapped = cardAt(HAND_TABLE, 20);
    CardSprite* last = cardAt(HAND_TABLE, 51);
    ASSERT_NE(tapped, nullptr);
    // On the strip of it that the next card leaves uncovered.
    const engine::Rect box = tapped->getBoundingBox();
    driver->tap(engine::Vec2(box.getMinX() + 4.0f, box.getMidY()));
    driver->step(1);
    Bytes message = server.readMessageSkippingPings();
    ASSERT_EQ(message.size(), static_cast<std::size_t>(sz_rfbCutAtPlaceMsg));
    EXPECT_EQ(message[0], rfbCutAtPlace);
    EXPECT_EQ(RfbExtensionMessages::readCutAtPlace(message.data()), 20);
    // The tapped card goes to the hand at once, the spread closes up behind it.
    EXPECT_EQ(cardAt(kMe, 0), tapped);
    EXPECT_EQ(cardAt(HAND_TABLE, 50), last);
    // A second tap takes nothing more.
    driver->tapNode(cardAt(HAND_TABLE, 3));
    driver->step(1);
    EXPECT_EQ(cardAt(HAND_TABLE, 3)->getCardId(), 0);

    // The server's state shows the cut card face up in the player's hand, on the same view.
    const int cutId = cut.getHandByID(HAND_TABLE)->cards[20].id;
    cut.MoveCard(cutId, kMe, true, true);
    show(CardVisibility::forSeat(cut, kMe));
    EXPECT_EQ(cardAt(kMe, 0), tapped);
    EXPECT_EQ(tapped->getCardId(), cutId);
    EXPECT_TRUE(tapped->isCurrentlyFaceUp());
    layer->setTable(&manager->getView(), manager.get());
    online.reset();
    GameManager::setReconnectDelays(ReconnectBackoff::kFirst, ReconnectBackoff::kLongest);
}

}  // namespace
