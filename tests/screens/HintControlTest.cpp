/*
 * Plays game states into a card table and checks when its hint button appears, what advice it
 * gives and which cards it rings. The fixture first tells a table manager who the local player is
 * and then attaches it to the layer, because a hint is worked out from that player's seat. Each
 * test then sends a state, lets a frame pass, and reads the button, the advice label and the
 * marked cards. The on/off choice lives in the hint control and carries over from one state to the
 * next within a test.
 */
#include "ScreenTestFixture.h"

#include "engine/ControlButton.h"
#include "engine/Label.h"
#include "model/HandIds.h"
#include "net/RfbClientInfo.h"
#include "net/RfbMessages.h"
#include "net/RfbProtocol.h"
#include "screens/CardLayer.h"
#include "screens/CardSprite.h"
#include "screens/GameManager.h"
#include "screens/HintControl.h"

#include "client/TableManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// The local player's id. It goes into the identity message in SetUp and into the hands built by
// state(), and the two must agree for the hand to count as the player's own.
constexpr int kMe = 12;
constexpr int kBot = 66001;

// Turns a rank letter and a suit letter into a card id from 1 to 52, 13 ids per suit in the order
// D, H, C, S. "AD" is 0 * 13 + 0 + 1 = 1 and "KS" is 3 * 13 + 12 + 1 = 52. Ten is written T.
// Letters are not checked, so both must occur in the strings.
int cid(const std::string& name)
{
    const std::string ranks = "A23456789TJQK";
    const std::string suits = "DHCS";
    return static_cast<int>(suits.find(name[1]) * 13 + ranks.find(name[0]) + 1);
}

std::vector<int> ids(std::initializer_list<const char*> names)
{
    std::vector<int> out;
    for (const char* n : names) {
        out.push_back(cid(n));
    }
    return out;
}

// The table of a player kMe against the computer, with the local player's id known.
class Hints : public ScreenTestFixture {
protected:
    void SetUp() override
    {
        openScreens();
        layer = driver->add(CardLayer::create());
        ASSERT_NE(layer, nullptr);
        // Keeps what the manager prints during setup out of the test output.
        testing::internal::CaptureStdout();
        manager = clienttest::tableManager(layer, nullptr, nullptr, nullptr);
        std::vector<char> message(sz_rfbClientIdentityHeader + sz_rfbClientID);
        RfbMessages::writeClientIdentity(message.data(), RfbClientInfo(kMe, "Bob", "fbid", 4));
        // The manager learns its own id from this message, as it would from a server, before the
        // layer is given its view.
        clienttest::handOver(*manager, message);
        testing::internal::GetCapturedStdout();
        layer->setTable(&manager->getView(), manager.get());
        hint = layer->getHintControl();
        ASSERT_NE(hint, nullptr);
    }

    void TearDown() override
    {
        // The manager was built with a pointer to the layer, so it goes before the screens are
        // closed.
        manager.reset();
        closeScreens();
    }

    // Builds a state with both hands present, the computer's left empty, and the turn given to the
    // local player. Tests for the other side's turn have to change it afterwards.
    static RFBGameStateClass state(GameStateStage stage, const std::vector<int>& mine, int cribber)
    {
        RFBGameStateClass s;
        s.setGameStage(stage);
        s.createNewHandWithId(kMe, true, false);
        s.createNewHandWithId(kBot, true, true);
        for (int c : mine) {
            s.MoveCard(c, kMe, false, true);
        }
        s.setCribberId_(cribber);
        s.setCurrentTurnPlayerId(kMe);
        return s;
    }

    void show(const RFBGameStateClass& s)
    {
        layer->gameStateFromServer(s);
        driver->step(1);
    }

    void tapHint()
    {
        driver->tapNode(hint->getButton());
        driver->step(1);
    }

    // Sorted by id, so expected lists must be in ascending id order, not in the order the advice
    // names the cards: AS is 40 and KS is 52.
    std::vector<int> marked() const
    {
        std::vector<int> m = hint->getMarkedCards();
        std::sort(m.begin(), m.end());
        return m;
    }

    // A hidden label counts as no advice, whatever text it still holds.
    std::string advice() const { return hint->getAdvice()->isVisible() ? hint->getAdvice()->getString() : ""; }

    // Finds a card on the layer by its tag, which equals its card id. The result is null when no
    // such card sprite is there.
    CardSprite* card(int id) const { return dynamic_cast<CardSprite*>(layer->getChildByTag(id)); }

    CardLayer* layer = nullptr;
    HintControl* hint = nullptr;
    clienttest::ManagerPtr manager;
};

}  // namespace

TEST_F(Hints, AtTheDiscardTheButtonShowsTheExpertsThrowWithItsPointsAndRingsTheCards)
{
    const std::vector<int> six = ids({"KS", "6D", "AS", "7C", "8D", "5C"});
    show(state(STAGE_DISCARD, six, kBot));
    ASSERT_TRUE(hint->getButton()->isVisible());
    EXPECT_FALSE(hint->isOn());
    EXPECT_EQ(advice(), "") << "nothing until asked";
    EXPECT_TRUE(marked().empty());
    // A ring is added as a child of the card, so the count before any hint is the baseline for
    // telling whether one is there.
    const std::size_t childrenBefore = card(cid("KS"))->getChildrenCount();

    tapHint();
    EXPECT_TRUE(hint->isOn());
    EXPECT_EQ(hint->getButton()->getTitleLabel()->getString(), "Hints: on");
    // The crib belongs to the computer here, so its expected points are counted against the throw.
    EXPECT_EQ(advice(), "Throw K\u2660 A\u2660: 5.3 points expected (hand 9.7, crib -4.3)");
    EXPECT_EQ(marked(), (std::vector<int>{cid("AS"), cid("KS")}));
    EXPECT_EQ(card(cid("KS"))->getChildrenCount(), childrenBefore + 1) << "the ring rides on the card";

    // One card thrown: the advice stays, and only the card still held is ringed.
    RFBGameStateClass five = state(STAGE_DISCARD, ids({"6D", "AS", "7C", "8D", "5C"}), kBot);
    // With the king already in the crib the advice must still name both cards, not a fresh choice
    // from the five left.
    five.MoveCard(cid("KS"), HAND_CRIB, false, true);
    show(five);
    EXPECT_EQ(advice(), "Throw K\u2660 A\u2660: 5.3 points expected (hand 9.7, crib -4.3)");
    EXPECT_EQ(marked(), (std::vector<int>{cid("AS")}));
    EXPECT_EQ(card(cid("KS"))->getChildrenCount(), childrenBefore);

    // The next deal, as dealer: its own crib takes the five and the king.
    show(state(STAGE_DEAL, {}, kMe));
    EXPECT_FALSE(hint->getButton()->isVisible());
    show(state(STAGE_DISCARD, six, kMe));
    // Finding the text at position 0 means the advice starts with it. The points after the colon
    // are left open, and the whole advice is printed on failure.
    EXPECT_EQ(advice().rfind("Throw K\u2660 5\u2663: ", 0), 0u) << advice();
    EXPECT_EQ(marked(), (std::vector<int>{cid("5C"), cid("KS")}));

    tapHint();
    EXPECT_FALSE(hint->isOn());
    EXPECT_EQ(advice(), "");
    EXPECT_TRUE(marked().empty());
    EXPECT_EQ(card(cid("KS"))->getChildrenCount(), childrenBefore);
}

TEST_F(Hints, InThePeggingTheExpertsCardIsRingedOnTheLocalPlayersTurnOnly)
{
    RFBGameStateClass s = state(STAGE_PEGGING, ids({"3S", "4S"}), kBot);
    // The count on the table is 9 + 5 + 5 + 8 = 27, so both cards held would fit: the 3 makes 30
    // and the 4 makes 31.
    for (int c : ids({"9C", "5D", "5S", "8D"})) {
        s.MoveCard(c, HAND_TABLE, true, true);
    }
    show(s);
    ASSERT_TRUE(hint->getButton()->isVisible());
    tapHint();
    EXPECT_EQ(marked(), (std::vector<int>{cid("4S")})) << "4 makes 31";
    EXPECT_EQ(advice(), "Lay 4\u2660");

    s.setCurrentTurnPlayerId(kBot);
    show(s);
    EXPECT_FALSE(hint->getButton()->isVisible());
    EXPECT_TRUE(marked().empty());
    EXPECT_EQ(advice(), "");

    // No card fits the count: nothing to hint.
    RFBGameStateClass stuck = state(STAGE_PEGGING, ids({"KH", "QH"}), kBot);
    for (int c : ids({"TD", "KC", "5H"})) {
        stuck.MoveCard(c, HAND_TABLE, true, true);
    }
    show(stuck);
    EXPECT_FALSE(hint->getButton()->isVisible());
    EXPECT_TRUE(marked().empty());
}

TEST_F(Hints, AWatcherAndTheShowGetNoHint)
{
    // Without a view the layer has no local player, as for a watcher. The state sent next is the
    // one that does bring up the button for a seated player.
    layer->setTable(nullptr, nullptr);
    show(state(STAGE_DISCARD, ids({"KS", "6D", "AS", "7C", "8D", "5C"}), kBot));
    EXPECT_FALSE(hint->getButton()->isVisible());
    layer->setTable(&manager->getView(), manager.get());
    show(state(STAGE_SHOW_HAND, ids({"KS", "6D", "AS", "7C"}), kBot));
    EXPECT_FALSE(hint->getButton()->isVisible());
}

// Needs no screens, since the text comes from a static function. Ten is written 10 although its
// letter is T, and id 0, which is no card, gives a question mark.
TEST(HintText, CardsAreWrittenAsTheTableShowsThem)
{
    EXPECT_EQ(HintControl::cardText(cid("AS")), "A\u2660");
    EXPECT_EQ(HintControl::cardText(cid("TH")), "10\u2665");
    EXPECT_EQ(HintControl::cardText(cid("QD")), "Q\u2666");
    EXPECT_EQ(HintControl::cardText(cid("7C")), "7\u2663");
    EXPECT_EQ(HintControl::cardText(0), "?");
}
