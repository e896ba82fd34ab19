/*
 * Follows a table from the menu to the deal, and on to leaving it or putting the app in the
 * background, with the app's in-process server at the other end. play() taps an entry and returns
 * once both sides agree that the player is seated, so the tests start from a settled connection.
 * What the player sees is read from the scene's layers and cards, and what the server holds from
 * the counts it reports. Waits that depend on the server's time move the Clock, so no test sits
 * through the real seconds.
 */
#include "shell/ShellTestSupport.h"

#include "app/MainMenuLayer.h"
#include "app/SceneManager.h"
#include "display/UserPreferences.h"
#include "engine/ControlButton.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "screens/CardLayer.h"
#include "screens/CardSprite.h"
#include "screens/ConnectionStatusLayer.h"
#include "screens/GameManager.h"
#include "screens/HUDLayer.h"
#include "screens/ProfilePicSprite.h"
#include "screens/ScoreBoardLayer.h"
#include "server/GameServer.h"
#include "ui/ActivityIndicator.h"
#include "util/Clock.h"

#include <string>

namespace {

// The count is found by its label, so this text has to match the server's wording exactly.
int connectedClients()
{
    return serverCount("size of m_sockClientMap");
}

}  // namespace

class GameTableSceneTest : public ShellTest {
protected:
    // The name has to be there before an entry is tapped, or the name popup would open in place of
    // the table.
    void SetUp() override
    {
        ShellTest::SetUp();
        UserPreferences::getInstance()->setUsername("Bo");
        UserPreferences::getInstance()->setProfilePicId(3);
        launch();
        driver->step(20);
    }

    // An entry of the menu ("Play online" unless told), then waits until the server has answered
    // the identity and seated us.
    void play(const char* entry = "Play online")
    {
        MainMenuLayer* menu = findFirst<MainMenuLayer>();
        ASSERT_NE(menu, nullptr);
        driver->tapNode(menu->entryButton(entry));
        ASSERT_NE(SceneManager::getInst()->m_gameManager, nullptr);
        // The handshake is the client's side of the matter, the room map the server's. The count
        // of 1 means us only while no earlier client is still seated, which is why the test that
        // plays twice first waits for the server to drop the old connection.
        ASSERT_TRUE(pumpUntil([] {
            ServerConnection* connection = SceneManager::getInst()->m_gameManager->getConnection();
            return connection != nullptr && connection->getState() == ServerConnection::kStateHandshaken &&
                   serverCount("size of clientIdRoomIdMap") == 1;
        }));
    }

    // Looks through the whole scene, so cards on the deck, on the table and in the hands count
    // alike.
    std::vector<CardSprite*> faceUpCards() const
    {
        std::vector<CardSprite*> up;
        for (CardSprite* card : driver->findAll<CardSprite>()) {
            if (card->isCurrentlyFaceUp()) {
                up.push_back(card);
            }
        }
        return up;
    }

    SceneManager* scenes() const { return SceneManager::getInst(); }
};

TEST_F(GameTableSceneTest, PlayBuildsTheFourLayersBottomToTopAndJoinsAsking)
{
    play();
    SceneManager* manager = scenes();
    EXPECT_FALSE(UserPreferences::getInstance()->getIsSinglePlayerPreferred()) << "Play asks for a person";
    // Popups the table opens go above these.
    const auto& layers = manager->m_rootScene->getChildren();
    ASSERT_GE(layers.size(), 4u);
    ASSERT_NE(manager->m_hudLayer, nullptr);
    // The cast checks the type of the layer, the comparison that it is the very object the manager
    // holds. Children are drawn in list order, so index 0 lies at the bottom.
    EXPECT_EQ(dynamic_cast<ScoreBoardLayer*>(layers[0]), manager->m_scoreBoardLayer);
    EXPECT_EQ(dynamic_cast<CardLayer*>(layers[1]), manager->m_cardLayer);
    EXPECT_EQ(dynamic_cast<ConnectionStatusLayer*>(layers[2]), manager->m_connectionStatusLayer);
    EXPECT_EQ(dynamic_cast<HUDLayer*>(layers[3]), manager->m_hudLayer);
    EXPECT_EQ(findFirst<MainMenuLayer>(), nullptr);
    EXPECT_EQ(connectedClients(), 1) << "the in-process server holds our connection";
}

TEST_F(GameTableSceneTest, AGameAgainstTheComputerProgressesToTheDeal)
{
    play();
    driver->step(20);
    ASSERT_TRUE(faceUpCards().empty()) << "all cards wait face down on the deck";
    // Nobody else comes: after the configured wait the computer sits down and the cut is offered.
    std::vector<engine::Vec2> deck;
    // The places are remembered by index and compared by index below, which relies on findAll()
    // giving the cards in the same order both times.
    for (CardSprite* card : driver->findAll<CardSprite>()) {
        deck.push_back(card->getPosition());
    }
    ASSERT_EQ(deck.size(), 52u);
    ASSERT_TRUE(pumpUntil(
        [&] {
            const auto cards = driver->findAll<CardSprite>();
            for (std::size_t i = 0; i < cards.size(); ++i) {
                // A card counts as spread when it is more than 50 from its old place and has come
                // to rest; one still moving could slip away from under the tap.
                if (cards[i]->getPosition().distance(deck[i]) > 50.0f && cards[i]->getNumberOfRunningActions() == 0) {
                    return true;
                }
            }
            return false;
        },
        4))
        << "the cards spread for the cut";

    // Our cut, then the deal: our six cards turn up.
    std::vector<CardSprite*> spread;
    // The cards started in one pile, so the first position can stand for the pile's.
    for (CardSprite* card : driver->findAll<CardSprite>()) {
        if (card->getPosition().distance(deck[0]) > 50.0f) {
            spread.push_back(card);
        }
    }
    ASSERT_FALSE(spread.empty());
    // A card from the middle, well away from both ends of the spread.
    driver->tapNode(spread[spread.size() / 2]);
    EXPECT_TRUE(pumpUntil([&] { return faceUpCards().size() >= 6; }, 10)) << "the deal reached our hand";
}

TEST_F(GameTableSceneTest, TheWaitExpectedIsTheServersAndCountsDown)
{
    play();
    // Gives an empty string when there is no indicator, or when it has more or fewer than one
    // label, so the comparisons fail plainly instead of reading a null pointer.
    auto waitingText = [this]() -> std::string {
        ActivityIndicator* indicator = ActivityIndicator::current();
        const auto labels = indicator != nullptr ? driver->findAll<engine::Label>(indicator) : std::vector<engine::Label*>();
        return labels.size() == 1 ? labels[0]->getString() : "";
    };
    // The in-process server looks for an opponent for 30 seconds and seats the computer at its
    // next room check.
    EXPECT_EQ(waitingText(), "Finding another player. Expected time 31 seconds");
    // 31 less 10 leaves 21; the two frames let the text be drawn again.
    Clock::advance(10);
    driver->step(2);
    EXPECT_EQ(waitingText(), "Finding another player. Expected time 21 seconds");
    // The player's own seat is already theirs.
    EXPECT_EQ(scenes()->m_scoreBoardLayer->getBottomPicture()->getNameLabel()->getString(), "Bo");
    EXPECT_EQ(scenes()->m_scoreBoardLayer->getBottomPicture()->getProfilePicId(), 3);
}

TEST_F(GameTableSceneTest, PlayTheComputerStartsAtOnceOnTheDevicesOwnServer)
{
    // An online server that does not answer is not tried: the computer is the device's own.
    engine::UserDefault::getInstance()->setStringForKey("remoteServerHost", "127.0.0.1");
    engine::UserDefault::getInstance()->setIntegerForKey("remoteServerPort", freePort());
    play("Play the computer");
    EXPECT_TRUE(UserPreferences::getInstance()->getIsSinglePlayerPreferred());
    EXPECT_EQ(ActivityIndicator::current(), nullptr) << "nobody is looked for";
    // Taken once play() has returned, so the limit below measures the wait for the computer and
    // not the connecting.
    const time_t start = Clock::now();
    bool quiet = true;
    ASSERT_TRUE(pumpUntil(
        [&] {
            // Checked in each round and never set back to true, so a message that came and went
            // again is still caught.
            quiet = quiet && ActivityIndicator::current() == nullptr;
            return scenes()->m_hudLayer->getShownStage() != STAGE_IDLE;
        },
        10));
    EXPECT_TRUE(quiet) << "no waiting message at any moment";
    // In clock seconds: at most 3, against the 31 announced when a person is looked for.
    EXPECT_LE(Clock::now() - start, 3) << "the computer sits down at the room's next check";
    EXPECT_NE(scenes()->m_gameManager->getView().link, GameView::Link::Offline) << "not an online game that failed";
}

TEST_F(GameTableSceneTest, LeavingClosesTheConnectionAndTheNextPlayOpensANewOne)
{
    play();
    ASSERT_EQ(connectedClients(), 1);
    scenes()->changeScene(SCENE_MAIN_MENU);
    EXPECT_EQ(scenes()->m_cardLayer, nullptr);
    EXPECT_EQ(scenes()->m_gameManager, nullptr);
    const auto& children = scenes()->m_rootScene->getChildren();
    // The menu alone is left, so none of the four table layers stayed behind in the scene.
    ASSERT_EQ(children.size(), 1u);
    EXPECT_NE(dynamic_cast<MainMenuLayer*>(children.front()), nullptr);
    // The server finds the closed connection at its next ping.
    EXPECT_TRUE(pumpUntil([] { return connectedClients() == 0; }, 10));

    driver->step(20);
    play();
    EXPECT_EQ(connectedClients(), 1);
    EXPECT_NE(scenes()->m_cardLayer, nullptr);
}

TEST_F(GameTableSceneTest, TheBackgroundPausesPingsSoTheServerDropsTheSilentClient)
{
    play();
    ServerConnection* connection = scenes()->m_gameManager->getConnection();
    ASSERT_NE(connection, nullptr);
    // Pings begin some time after the seat is taken. Without this wait, finding them off in the
    // background would prove nothing.
    ASSERT_TRUE(pumpUntil([&] { return connection->isPingEnabled(); }));

    // A short trip to the background and back first, to show that pings resume; the second one
    // lasts until the server gives up on us.
    engine::Application::enterBackground();
    EXPECT_FALSE(connection->isPingEnabled());
    engine::Application::enterForeground();
    EXPECT_TRUE(connection->isPingEnabled());

    engine::Application::enterBackground();
    // Frames are stopped; the server goes on and drops us once we are silent past its limit.
    EXPECT_TRUE(pumpUntil([] { return connectedClients() == 0; }, 2));
    EXPECT_GT(Clock::now() - 200000, GameServer::kPingTimeout);
    // Ends the second stay in the background before the fixture is taken down.
    engine::Application::enterForeground();
}
