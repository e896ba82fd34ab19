/*
 * Drives a ConnectionStatusLayer through its callbacks for client lists, socket loss, reconnecting
 * and chat, and reads back the labels and list rows it shows. Each test hands in news, steps the
 * driver so that a frame takes it up, and only then looks at the widgets. The rows are asked of
 * the layer as a data source, so they can be checked while the table itself is hidden. The fixture
 * opens the screens before the layer is added and closes them after each test.
 */
#include "ScreenTestFixture.h"

#include "display/GameConfig.h"
#include "engine/Label.h"
#include "net/RFBClientListClass.h"
#include "net/RfbClientInfo.h"
#include "screens/ConnectionStatusLayer.h"
#include "screens/PlayerCell.h"
#include "ui/GenericTextPopup.h"
#include "ui/PopupManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using engine::Vec2;

// Ids run upward from 100 in the order of the names, so each record has its own id and the rows
// can be compared with the input by position. An empty vector gives an empty list.
RFBClientListClass listOf(const std::vector<std::string>& names)
{
    RFBClientListClass list;
    int id = 100;
    for (const std::string& name : names) {
        // The record's constructor announces every name on standard output.
        testing::internal::CaptureStdout();
        list.addClient(RfbClientInfo(id++, name.c_str(), "fbid", 0));
        // The captured text is dropped, but the call is needed: googletest allows one stdout
        // capture at a time, so the capture for the next name would abort the run if this one were
        // still open.
        testing::internal::GetCapturedStdout();
    }
    return list;
}

class PlayersTest : public ScreenTestFixture {
protected:
    void SetUp() override
    {
        openScreens();
        status = driver->add(ConnectionStatusLayer::create());
        // A fatal failure in SetUp makes googletest skip the test body, so the tests can use
        // status without checking it.
        ASSERT_NE(status, nullptr);
        driver->step();
    }

    void TearDown() override
    {
        closeScreens();
    }

    // Steps one frame after handing the list over, because the layer shows news on the next frame.
    // A test that wants to look before that frame has to call the callback itself.
    void deliver(const std::vector<std::string>& names)
    {
        RFBClientListClass list = listOf(names);
        status->ClientListFromServer(list);
        driver->step();
    }

    // The names in the list's rows, asked of the data source row by row.
    std::vector<std::string> rowNames()
    {
        std::vector<std::string> names;
        engine::TableView* table = status->getPlayerList();
        const ssize_t n = status->numberOfCellsInTableView(table);
        for (ssize_t i = 0; i < n; ++i) {
            auto* cell = dynamic_cast<PlayerCell*>(status->tableCellAtIndex(table, i));
            names.push_back(cell != nullptr ? cell->getNameLabel()->getString() : "<none>");
        }
        return names;
    }

    ConnectionStatusLayer* status = nullptr;
};

TEST_F(PlayersTest, StatusReadsPlusZeroUntilTheFirstListAndTheListStaysHidden)
{
    engine::Label* label = status->getStatusLabel();
    EXPECT_EQ(label->getString(), "+0");
    EXPECT_EQ(label->getFontName(), "HelveticaNeue-Bold");
    // Large enough to read, and beside the 60-unit home button in the top-left corner, where no
    // name is drawn.
    EXPECT_FLOAT_EQ(label->getFontSize(), GameConfig::Ins()->getAbsoluteFontSize(FONTSIZE_TINY) * 4 / 3);
    EXPECT_EQ(label->getLocalZOrder(), 1);
    const engine::Size size = label->getContentSize();
    // Adding half the width keeps the label's left edge at 76 however long the text is, 16 units
    // to the right of the 60-unit button.
    EXPECT_EQ(label->getPosition(), Vec2(76.0f + size.width / 2, 690.0f));

    engine::TableView* table = status->getPlayerList();
    EXPECT_FALSE(table->isVisible());
    EXPECT_EQ(table->getPosition(), Vec2(0.8f * 1280.0f, 0.8f * 720.0f));
    EXPECT_EQ(table->getViewSize(), engine::Size(0.2f * 1280.0f, 0.2f * 720.0f));
    // The view is 256 by 144, so a row is 250.88 by 57.6 and two and a half rows fit in view at
    // once.
    EXPECT_EQ(status->tableCellSizeForIndex(table, 0), engine::Size(0.98f * 256.0f, 0.4f * 144.0f));

    deliver({"Ann", "Bot"});
    // The first list empties the label, so "+0" stands only for the time before anything has
    // arrived.
    EXPECT_EQ(label->getString(), "");
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"Ann", "Bot"}));
}

// The lists shrink from three rows to one to none and then grow again, so a row left over from a
// longer list would show up as an extra or wrong name.
TEST_F(PlayersTest, EachListReplacesTheRowsAndReusedRowsGetTheNewNames)
{
    deliver({"Ann", "Bob", "Cy"});
    ASSERT_EQ(rowNames(), (std::vector<std::string>{"Ann", "Bob", "Cy"}));
    deliver({"Dee"});
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"Dee"}));
    deliver({});
    EXPECT_TRUE(rowNames().empty());
    // A name of the whole wire width, and rows past the end.
    deliver({"Sixteen_letters!", "x"});
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"Sixteen_letters!", "x"}));
    engine::TableView* table = status->getPlayerList();
    // With two rows the valid indices are 0 and 1, so 2 is the first one past the end. The index
    // type is signed, which makes -1 a possible argument too.
    EXPECT_EQ(status->tableCellAtIndex(table, 2), nullptr);
    EXPECT_EQ(status->tableCellAtIndex(table, -1), nullptr);
    EXPECT_EQ(status->tableCellAtIndex(table, 100000), nullptr);
}

TEST_F(PlayersTest, TheLargestListTheWireCarriesIsListed)
{
    std::vector<std::string> names;
    for (int i = 0; i < 249; ++i) {
        names.push_back("p" + std::to_string(i));
    }
    deliver(names);
    engine::TableView* table = status->getPlayerList();
    EXPECT_EQ(status->numberOfCellsInTableView(table), 249);
    // Names run from p0 to p248, so the last one proves that the tail of the list was not cut off.
    EXPECT_EQ(rowNames().back(), "p248");
    // Drawing the hidden list would show nothing; scrolling it still asks only for real rows.
    table->setContentOffset(table->minContainerOffset());
    driver->step();
}

TEST_F(PlayersTest, ALostConnectionReadsConnectionErrorForTheRestOfTheTable)
{
    deliver({"Ann", "Bob"});
    status->serverSocketTimeout();
    driver->step();
    engine::Label* label = status->getStatusLabel();
    EXPECT_EQ(label->getString(), "Connection Error!");
    // The size is read again because the new text has another width, and the label's centre moves
    // with it.
    const engine::Size size = label->getContentSize();
    EXPECT_EQ(label->getPosition(), Vec2(76.0f + size.width / 2, 690.0f));

    // A list still replaces the rows after the loss, but unlike the first list, which clears "+0",
    // it leaves the error text standing.
    deliver({"Cy"});
    EXPECT_EQ(label->getString(), "Connection Error!");
    status->serverSocketTimeout();
    driver->step(3);
    EXPECT_EQ(label->getString(), "Connection Error!");
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"Cy"}));
}

// Lost, reconnecting, back: each stage reads plainly, and a seat that could not be kept is said once.
TEST_F(PlayersTest, AReconnectReadsReconnectingUntilTheConnectionIsBackAndSaysWhenTheSeatWasLost)
{
    engine::Label* label = status->getStatusLabel();
    engine::Label* reconnecting = status->getReconnectingLabel();
    // Both rounds run on one layer, so the second also proves that a restored connection can be
    // lost and restored again.
    for (bool seatLost : {false, true}) {
        SCOPED_TRACE(seatLost ? "seat lost" : "seat kept");
        // The popup manager is a singleton, so a popup left open by something earlier would spoil
        // the counts below.
        PopupManager::getInstance()->removeAll();
        status->serverSocketTimeout();
        driver->step();
        EXPECT_EQ(label->getString(), "Connection Error!");
        EXPECT_FALSE(reconnecting->isVisible());

        status->reconnectStarted();
        driver->step();
        EXPECT_EQ(label->getString(), "Connection Error!");
        EXPECT_TRUE(reconnecting->isVisible());
        EXPECT_EQ(reconnecting->getString(), "Reconnecting\u2026");
        // It breathes while the tries go on, and a loss reported again changes nothing.
        driver->step(30);
        EXPECT_LT(reconnecting->getOpacity(), 255);
        status->serverSocketTimeout();
        driver->step();
        EXPECT_TRUE(reconnecting->isVisible());

        status->connectionRestored(seatLost);
        driver->step();
        EXPECT_EQ(label->getString(), "");
        EXPECT_FALSE(reconnecting->isVisible());
        EXPECT_EQ(PopupManager::getInstance()->getNumOfActivePopups(), seatLost ? 1 : 0);
        // Three more frames give a repeated message the chance to appear; the count has to stay at
        // one when the seat was lost and at zero when it was kept.
        driver->step(3);
        EXPECT_EQ(PopupManager::getInstance()->getNumOfActivePopups(), seatLost ? 1 : 0) << "said once";
    }
    PopupManager::getInstance()->removeAll();
}

// On the extension each line comes with who said it, and the table shows it before the words, so
// no line can pass for another person's; a line without a sender shows as it always did.
TEST_F(PlayersTest, ALineWithItsSenderShowsWhoSaidIt)
{
    struct Case {
        std::optional<std::string> sender;
        std::string text;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {std::string("Ann"), "well played", "Ann: well played"},
        {std::string("Bob"), "Ann: I give up", "Bob: Ann: I give up"},
        {std::nullopt, "Server restarts at noon", "Server restarts at noon"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        RfbChatMsgClass line;
        line.text = c.text;
        status->chatFromServer(line, c.sender);
        driver->step();
        EXPECT_EQ(status->getChatText()->getString(), c.shown);
    }
}

TEST_F(PlayersTest, TouchedRowIsLogged)
{
    deliver({"Ann", "Bob"});
    engine::TableView* table = status->getPlayerList();
    engine::TableViewCell* cell = status->tableCellAtIndex(table, 1);
    ASSERT_NE(cell, nullptr);
    // The cell comes straight from the data source and not from the table's own layout, so the
    // test gives it the index that the log line has to name.
    cell->setIdx(1);
    status->tableCellTouched(table, cell);
    EXPECT_TRUE(driver->log().contains("cell touched at index: 1"));
}

TEST_F(PlayersTest, NewsBetweenFramesIsTakenUpOnTheNextFrame)
{
    for (int i = 0; i < 200; ++i) {
        RFBClientListClass list;
        // The list goes out of scope before any frame is stepped, so the layer must not lean on
        // the caller's object when it takes the news up.
        status->ClientListFromServer(list);
        RfbChatMsgClass line;
        line.text = "line " + std::to_string(i);
        status->chatFromServer(line);
    }
    status->serverSocketTimeout();
    EXPECT_NE(status->getStatusLabel()->getString(), "Connection Error!") << "nothing before the frame";
    driver->step();
    EXPECT_EQ(status->getStatusLabel()->getString(), "Connection Error!");
    EXPECT_EQ(status->getChatText()->getString(), "line 199");
}

}  // namespace
