#include "shell/ShellTestSupport.h"
#include "server/GameServer.h"

#include "app/MainMenuLayer.h"
#include "app/SceneManager.h"
#include "display/UserPreferences.h"
#include "engine/ControlButton.h"
#include "engine/Label.h"
#include "model/HandIds.h"
#include "screens/CardLayer.h"
#include "screens/CardSprite.h"
#include "screens/ConnectionStatusLayer.h"
#include "screens/GameManager.h"
#include "screens/HUDLayer.h"
#include "screens/ScoreBoardLayer.h"
#include "ui/PopupManager.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

namespace {

std::string shotPath(const std::string& name)
{
    std::filesystem::create_directories(CRIB_SHOT_DIR);
    return std::string(CRIB_SHOT_DIR) + "/" + name;
}


// The app on the offscreen director at a table with another person on the app's own server.
class Reconnect : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // A second between tries, so the table can be seen reconnecting.
        GameManager::setReconnectDelays(std::chrono::milliseconds(1000), std::chrono::milliseconds(1000));
        UserPreferences::getInstance()->setUsername("Bo");
        UserPreferences::getInstance()->setProfilePicId(3);
        UserPreferences::getInstance()->setIsSinglePlayerPreferred(false);
        launch();
        driver->step(20);
    }

    void TearDown() override
    {
        ann.close();
        GameManager::setReconnectDelays(ReconnectBackoff::kFirst, ReconnectBackoff::kLongest);
        ShellTest::TearDown();
    }

    GameManager* manager() const { return SceneManager::getInst()->m_gameManager; }
    CardLayer* table() const { return SceneManager::getInst()->m_cardLayer; }
    HUDLayer* hud() const { return SceneManager::getInst()->m_hudLayer; }

    // The ids of the cards the table shows in the player's own hand.
    std::multiset<int> ownCards() const
    {
        std::multiset<int> ids;
        const int me = manager()->getMyClientId();
        for (CardSprite* card : driver->findAll<CardSprite>()) {
            const CardPlaces::Place* place = table()->placeOf(card);
            if (place != nullptr && place->handId == me) {
                ids.insert(card->getCardId());
            }
        }
        return ids;
    }

    // The other hand's cards the table shows as backs of cards it does not know.
    int backsInTheOtherHand(int otherId) const
    {
        int backs = 0;
        for (CardSprite* card : driver->findAll<CardSprite>()) {
            const CardPlaces::Place* place = table()->placeOf(card);
            if (place != nullptr && place->handId == otherId && card->getCardId() == 0 &&
                !card->isCurrentlyFaceUp()) {
                ++backs;
            }
        }
        return backs;
    }

    // The other person at the table.
    OtherApp ann;
};

TEST_F(Reconnect, CutMidDealTheAppReconnectsByItselfAndGoesOnFromItsSeat)
{
    MainMenuLayer* menu = findFirst<MainMenuLayer>();
    ASSERT_NE(menu, nullptr);
    driver->tapNode(menu->entryButton("Play online"));
    ASSERT_TRUE(pumpUntil([&] { return manager()->getMyClientId() != GameManager::kPlaceholderClientId; }));
    UserPreferences::getInstance()->setUsername("Ann");
    ann.open();
    ASSERT_TRUE(pumpUntil([&] { return ann.manager->getMyClientId() != GameManager::kPlaceholderClientId; }));
    ASSERT_TRUE(manager()->getConnection()->hasExtension());

    // Nobody cuts: the turn limit cuts for both, the deal follows.
    ASSERT_TRUE(pumpUntil([&] { return hud()->getShownStage() == STAGE_DISCARD && ownCards().size() == 6; }, 3));
    driver->stepFor(2.0f);
    const int annId = ann.manager->getMyClientId();
    const std::multiset<int> dealt = ownCards();
    EXPECT_EQ(dealt.count(0), 0u) << "the player's own cards are known";
    EXPECT_EQ(backsInTheOtherHand(annId), 6) << "the other hand is six backs in their places";
    const int dealtStage = hud()->getShownStage();
    EXPECT_TRUE(driver->saveScreenshot(shotPath("reconnect-hidden-cards.png")));

    // The connection is cut under the table, as a network that drops it.
    GameServer::inst()->closeClient(manager()->getMyClientId());
    ConnectionStatusLayer* status = SceneManager::getInst()->m_connectionStatusLayer;
    ASSERT_NE(status, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return status->getReconnectingLabel()->isVisible(); }));
    EXPECT_EQ(status->getStatusLabel()->getString(), "Connection Error!");
    driver->stepFor(0.4f);
    EXPECT_TRUE(driver->saveScreenshot(shotPath("reconnect-reconnecting.png")));

    // Back in the same seat with the same cards (under whatever id the new connection has: ids are
    // socket numbers, which the system may hand out again), and nothing said lost.
    ASSERT_TRUE(pumpUntil([&] { return !manager()->isReconnecting() && ownCards() == dealt; }));
    driver->step(5);
    EXPECT_FALSE(status->getReconnectingLabel()->isVisible());
    EXPECT_NE(status->getStatusLabel()->getString(), "Connection Error!");
    EXPECT_EQ(PopupManager::getInstance()->getNumOfActivePopups(), 0) << "no seat-lost word";
    EXPECT_EQ(hud()->getShownStage(), dealtStage);

    // The game goes on from the seat: the player's own discard counts.
    std::vector<int> discarded;
    for (int n = 0; n < 3; ++n) {
        engine::Node* next = nextTap(STAGE_DISCARD);
        ASSERT_NE(next, nullptr);
        if (auto* card = dynamic_cast<CardSprite*>(next)) {
            discarded.push_back(card->getCardId());
        }
        driver->tapNode(next);
        driver->step(1);
    }
    ASSERT_EQ(discarded.size(), 2u) << "two cards chosen, then thrown";
    // The pegging finds the seat's four cards under the new connection's id: the server's states,
    // not the copy from before the cut.
    ASSERT_TRUE(pumpUntil([&] { return hud()->getShownStage() >= STAGE_PEGGING; }, 2));
    const std::multiset<int> kept = ownCards();
    EXPECT_EQ(kept.size(), 4u);
    for (int id : kept) {
        EXPECT_EQ(dealt.count(id), 1u) << id;
    }
    for (int id : discarded) {
        EXPECT_EQ(kept.count(id), 0u) << id;
    }
    EXPECT_TRUE(driver->saveScreenshot(shotPath("reconnect-after.png")));
}

}  // namespace
