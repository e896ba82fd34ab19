/*
 * Builds a table in which one card scored twice, and checks that the board joins both items in one
 * line with their sum before it saves a picture. The manager first learns the local player's id
 * from an identity message, then the card layer and the board are tied to its view. The board asks
 * the card layer whether cards are shown, so the state goes to the cards first and the texts are
 * read after a pause. The same test runs in a wide and a tall window.
 */
#include "ScreenTestFixture.h"

#include "engine/Label.h"
#include "engine/testing/TestDriver.h"
#include "model/CribbageGameState.h"
#include "model/GameText.h"
#include "model/HandIds.h"
#include "net/RfbClientInfo.h"
#include "net/RfbMessages.h"
#include "net/RfbProtocol.h"
#include "screens/CardLayer.h"
#include "screens/GameManager.h"
#include "screens/ScoreBoardLayer.h"
#include "ui/PopupManager.h"

#include "client/TableManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Handed to the manager as its identity in SetUp, so the seat with this id counts as the local
// player's.
constexpr int kMe = 12;
constexpr int kBot = 66001;

// 31 reached with a run of three on top of the count: K♣ 6♥ 7♦, then the player's 8♠.
CribbageGameState thirtyOneWithARun()
{
    CribbageGameState s;
    s.setGameStage(STAGE_PEGGING);
    s.createNewHandWithId(kMe, true, false);
    s.createNewHandWithId(kBot, true, true);
    // In the order they were laid: 10 + 6 + 7 + 8 = 31, and the last three make the run, so the
    // order matters.
    for (int card : {39, 19, 7, 47}) {
        s.MoveCard(card, HAND_TABLE, true, true);
    }
    // Two cards are left in each hand, as each player has laid two of four.
    for (int card : {3, 30}) {
        s.MoveCard(card, kMe, false, true);
    }
    for (int card : {20, 44}) {
        s.MoveCard(card, kBot, false, false);
    }
    s.getHandByID(HAND_DECK)->setFaceUpForPublic(50, true);
    s.setCribberId_(kBot);
    s.setCurrentTurnPlayerId(kBot);
    s.getHandByID(kMe)->score = 37;
    s.getHandByID(kBot)->score = 29;
    // Two separate lines for the same play; the board has to join them and add 2 + 3 to show "+5".
    for (const auto& [text, points] : {std::pair{TEXT_THIRTY_ONE, 2}, std::pair{TEXT_RUN, 3}}) {
        RFBHandClass line;
        line.setHandId(kMe);
        line.textId = text;
        line.score = points;
        s.addScoreHand(line);
    }
    return s;
}

}  // namespace

// The table as a player sees a play that scored twice: both items on one line beside the count,
// once the card laid is face up. Saved as pegging_combined_line_<size>.png for a look by eye.
class PeggingLinePicture : public ScreenTestFixture, public testing::WithParamInterface<engine::Size> {
protected:
    void SetUp() override
    {
        openScreens(GetParam());
        board = driver->add(ScoreBoardLayer::create());
        cards = driver->add(CardLayer::create());
        ASSERT_NE(board, nullptr);
        ASSERT_NE(cards, nullptr);
        // Keeps what is printed while the manager is made and identified out of the test's output.
        testing::internal::CaptureStdout();
        manager = clienttest::tableManager(cards, nullptr, board, nullptr);
        std::vector<char> message(sz_rfbClientIdentityHeader + sz_rfbClientID);
        RfbMessages::writeClientIdentity(message.data(), RfbClientInfo(kMe, "Bo", "fbid", 3));
        clienttest::handOver(*manager, message);
        testing::internal::GetCapturedStdout();
        cards->setTable(&manager->getView(), manager.get());
        board->setView(&manager->getView());
        // Links the two layers: the board can hold its line back until the card layer reports
        // these ids as shown.
        board->setCardsShownCheck([this](const std::vector<int>& ids) { return cards->areCardsShown(ids); });
        RFBClientListClass list;
        list.addClient(RfbClientInfo(kMe, "Bo", "", 3));
        list.addClient(RfbClientInfo(kBot, "Computer", "", 5));
        board->ClientListFromServer(list);
        driver->stepFor(2.0f);
    }

    void TearDown() override
    {
        // Released before the scene closes, while the layers it points to still exist.
        manager.reset();
        PopupManager::getInstance()->removeAll();
        closeScreens();
    }

    ScoreBoardLayer* board = nullptr;
    CardLayer* cards = nullptr;
    clienttest::ManagerPtr manager;
};

TEST_P(PeggingLinePicture, ThirtyOneWithARunReadsWholeBesideTheCount)
{
    const CribbageGameState state = thirtyOneWithARun();
    cards->gameStateFromServer(state);
    board->gameStateFromServer(state);
    driver->stepFor(3.0f);
    EXPECT_EQ(board->getBottomShownLine()->getString(), "2 for 31, 3 for Run");
    EXPECT_EQ(board->getBottomPoints()->getString(), "+5");
    const std::string name = std::to_string(static_cast<int>(GetParam().width)) + "x" +
                             std::to_string(static_cast<int>(GetParam().height));
    // Half-way through the points' flash, as a player catches it.
    board->getBottomPoints()->stopAllActions();
    board->getBottomPoints()->setOpacity(255);
    driver->step(2);
    EXPECT_TRUE(driver->saveScreenshot("pegging_combined_line_" + name + ".png"));
}

INSTANTIATE_TEST_SUITE_P(BothShapes, PeggingLinePicture,
                         testing::Values(engine::Size(1280.0f, 720.0f), engine::Size(512.0f, 1108.0f)),
                         [](const testing::TestParamInfo<engine::Size>& info) {
                             // Whole numbers give names such as 512x1108; a decimal point is not
                             // allowed in a test name.
                             return std::to_string(static_cast<int>(info.param.width)) + "x" +
                                    std::to_string(static_cast<int>(info.param.height));
                         });
