/*
 * Draws a cribbage card table in an offscreen window and checks where each card goes, which cards
 * glow and which taps count as moves. A test builds a game state, hands it to the card layer and
 * steps frames: targets can be read after one frame, positions and faces once the moves and turns
 * have run. Expected places are fractions of the window size read in SetUp. The player must be
 * given an id before the layer gets the manager's view. The tap tests add a server played by the
 * test, which sends that id and reads the moves in order.
 */
#include "ScreenTestFixture.h"
#include "TableGame.h"

#include "client/FakeServer.h"
#include "display/DesignArea.h"
#include "display/GameConfig.h"
#include "display/UserPreferences.h"
#include "engine/ControlButton.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/UserDefault.h"
#include "engine/testing/TestDriver.h"
#include "model/HandIds.h"
#include "net/RfbClientInfo.h"
#include "net/RfbMessages.h"
#include "net/RfbProtocol.h"
#include "screens/CardLayer.h"
#include "screens/CardSprite.h"
#include "screens/TableLayout.h"
#include "screens/GameManager.h"
#include "screens/HUDLayer.h"
#include "screens/ProfilePicSprite.h"
#include "screens/ScoreBoardLayer.h"
#include "engine/MenuItem.h"
#include "net/RFBClientListClass.h"
#include "ui/PopupManager.h"
#include "ui/VoCircleTimer.h"
#include "ui/VoSprite.h"

#include "client/TableManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <memory>
#include <vector>

namespace {

using engine::Vec2;

// The cut between the player and the computer: the whole deck spread on the table.
CribbageGameState spreadForCut()
{
    // In this state HAND_TABLE holds all 52 cards, which the cut test asserts before it uses them.
    // Tests make a cut by moving cards from that hand to a player's with MoveCard, so the state
    // they keep follows the game.
    CribbageGameState cut;
    cut.setGameStage(STAGE_CUT);
    cut.createNewHandWithId(kMe, true, false);
    cut.createNewHandWithId(kBot, true, true);
    cut.showCardsForCut();
    return cut;
}

// The card table on an offscreen window with the game's art, its game manager not connected.
class CardTable : public ScreenTestFixture {
protected:
    // The window must be open before configure runs, and W and H are read after configure because
    // an override may reload GameConfig. The layer is made last, so it finds the settings in
    // place. A failed assertion here ends SetUp and gtest skips the test body, so tests can use
    // the layer without a null check.
    void SetUp() override
    {
        openScreens(windowSize());
        configure();
        W = GameConfig::Ins()->m_winSize.width;
        H = GameConfig::Ins()->m_winSize.height;
        layer = driver->add(CardLayer::create());
        ASSERT_NE(layer, nullptr);
        // Whatever the manager prints while it is being made is captured and dropped, which keeps
        // it out of the test output. Each capture has to be ended by GetCapturedStdout before the
        // next one begins.
        testing::internal::CaptureStdout();
        // Not joined to the layer yet: joinAsPlayer does that.
        manager = clienttest::tableManager(nullptr, nullptr, nullptr, nullptr);
        testing::internal::GetCapturedStdout();
    }

    // TearDown runs before any destructor, so the manager is gone while the fixture's other
    // members still exist.
    void TearDown() override { manager.reset(); }

    // SetUp calls this, not a constructor, so the derived fixture's override is the one that
    // answers. The CardTable tests' worked numbers use this default, W = 1280 and H = 720.
    virtual engine::Size windowSize() const { return engine::Size(1280, 720); }
    // Before the table is made.
    virtual void configure() {}

    // The leading :: is needed: inside the class the plain name finds this one-argument method and
    // hides the helper that takes the manager.
    void giveId(int id) { ::giveId(*manager, id); }

    void joinAsPlayer()
    {
        // The id comes first, so no frame is drawn with the table set and the player still
        // unknown. The layer gets the address of the manager's view, so the manager has to stay
        // alive for as long as the layer uses it.
        giveId(kMe);
        layer->setTable(&manager->getView(), manager.get());
    }

    // A state as the game manager hands it over, taken up on the next frame.
    void show(const RFBGameStateClass& state)
    {
        // After this one frame the target position, target scale and highlight already belong to
        // the new state, while the card itself may still be on its way. Tests that read
        // getPosition, the rotation or the side shown call settle first.
        layer->gameStateFromServer(state);
        driver->step(1);
    }

    // Long enough for a card that is still moving to arrive and then turn over.
    void settle() { driver->stepFor(2.2f); }

    // Each card sprite carries its card id, 1 to 52, as its tag. The result is null when no child
    // has the tag or the child is not a card sprite.
    CardSprite* card(int id) const { return dynamic_cast<CardSprite*>(layer->getChildByTag(id)); }

    // Counts by type, so any other child of the layer is left out. Together with the lookup by tag
    // it shows that there is one sprite per card: 52 sprites in all and one found for each id.
    int cardCount() const
    {
        int n = 0;
        for (engine::Node* child : layer->getChildren()) {
            n += dynamic_cast<CardSprite*>(child) != nullptr ? 1 : 0;
        }
        return n;
    }

    float cardHeight() const { return layer->getCardHeight(); }

    CardLayer* layer = nullptr;
    clienttest::ManagerPtr manager;
    float W = 0;
    float H = 0;
};

// The tolerance on x covers the whole stack. With cards a tenth of a unit apart and the pile
// formula used for the other piles, the first of 52 lies 52 * 0.1 / 2 = 2.6 left of 0.9 W and the
// last 51 * 0.1 - 2.6 = 2.5 right of it.
TEST_F(CardTable, AFreshTableStacksAllFiftyTwoCardsFaceDownOnTheDeck)
{
    EXPECT_EQ(cardCount(), 52);
    driver->step(1);
    settle();
    for (int id = 1; id <= 52; ++id) {
        CardSprite* c = card(id);
        ASSERT_NE(c, nullptr) << id;
        EXPECT_EQ(c->getPosition(), c->getTargetPosition()) << id;
        EXPECT_NEAR(c->getPositionX(), 0.9f * W, 2.61f);
        EXPECT_FLOAT_EQ(c->getPositionY(), 0.5f * H);
        EXPECT_FLOAT_EQ(c->getScaleX(), 0.7f);
        EXPECT_FALSE(c->isCurrentlyFaceUp()) << id;
        EXPECT_FALSE(c->isHighLighted()) << id;
    }
    EXPECT_TRUE(layer->canAdsBeShown()) << "no game yet";
    EXPECT_FLOAT_EQ(cardHeight(), card(1)->getBack()->getContentSize().height);
}

// SetUp has already made one table when the count is read, so only the table made here may add to
// it. The new count is looked for both in the preferences object and under its key in UserDefault,
// which shows that it was stored and not just kept in memory.
TEST_F(CardTable, OpeningTheTableIsCounted)
{
    UserPreferences* preferences = UserPreferences::getInstance();
    const int before = preferences->getNumTimesStartInfoShowed();
    ASSERT_NE(CardLayer::create(), nullptr);
    EXPECT_EQ(preferences->getNumTimesStartInfoShowed(), before + 1);
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("numTimesStartInfoShowed", 0), before + 1);
}

TEST_F(CardTable, TheCutSpreadsTheDeckAcrossTheMiddleAndEveryCardPulsesUntilThePlayerCuts)
{
    joinAsPlayer();
    CribbageGameState cut = spreadForCut();
    show(cut);
    // This is a reference into the state, so it follows every later MoveCard. An id that is needed
    // after a move has to be copied out before it, as is done for the player's cut below.
    const RFBHandClass& spread = *cut.getHandByID(HAND_TABLE);
    ASSERT_EQ(spread.getNumCards(), 52);
    for (int i = 0; i < 52; ++i) {
        CardSprite* c = card(spread.cards[i].id);
        // The row starts at 0.24 W and steps by W / 100. On 1280 units the first card is at 307.2
        // and the last at 307.2 + 51 * 12.8 = 960, which is 0.75 W. The 0.26 W is half of 52
        // steps.
        const float x = 0.5f * W - 0.26f * W + static_cast<float>(i) * W / 100;
        EXPECT_NEAR(c->getTargetPosition().x, x, 1e-3f) << i;
        EXPECT_FLOAT_EQ(c->getTargetPosition().y, 0.5f * H);
        // The drawing order is taken from x, so a card further right lies over its left neighbour:
        // the first gets 3072 and the last about 9600. The factor 10 keeps neighbours 12.8 units
        // apart well separated after truncation.
        EXPECT_EQ(c->getTargetZOrder(), std::trunc(10 * c->getTargetPosition().x));
        EXPECT_FLOAT_EQ(c->getTargetScale(), 0.7f);
        EXPECT_FLOAT_EQ(c->getTargetRotation(), 360.0f);
        EXPECT_FALSE(c->getElasticMove());
        EXPECT_FALSE(c->getFaceUp());
        EXPECT_TRUE(c->isHighLighted()) << i;
    }
    settle();
    EXPECT_EQ(card(spread.cards[51].id)->getLocalZOrder(), static_cast<int>(card(spread.cards[51].id)->getTargetZOrder()));
    EXPECT_FALSE(layer->canAdsBeShown());

    // Once the player has cut, nothing glows: the other seat's cut is not the player's to make.
    const int mine = spread.cards[20].id;
    // The move takes the card out of HAND_TABLE, so the loop below goes over the 51 cards left and
    // the player's own card is checked on its own after it.
    cut.MoveCard(mine, kMe, true, true);
    show(cut);
    for (const RfbCardClass& left : cut.getHandByID(HAND_TABLE)->cards) {
        EXPECT_FALSE(card(left.id)->isHighLighted()) << left.id;
    }
    EXPECT_FALSE(card(mine)->isHighLighted());
}

// Where every pile lies during the pegging, on a landscape and a portrait window.
class CardTableLayout : public CardTable, public testing::WithParamInterface<engine::Size> {
protected:
    // Takes the window from the test parameter. WithParamInterface is mixed in beside CardTable
    // because that class is already a gtest fixture, and a second one as base would clash with it.
    engine::Size windowSize() const override { return GetParam(); }
};

// The landscape table's places, as they have always been.
TEST_F(CardTable, EachPileHasItsPlaceSizeAndTurn)
{
    joinAsPlayer();
    const std::vector<int> mine = {1, 15, 29, 43};
    const std::vector<int> theirs = {2, 16, 30};
    const std::vector<int> table = {3, 17};
    const std::vector<int> crib = {4, 18, 31, 44};
    const std::vector<int> waste = {5, 19};
    // The lists go in the order player, other seat, count, crib, earlier counts. The state comes
    // with kMe as dealer, which is why the crib is first expected at 0.25 H, on the player's side,
    // and moves only when the cribber is changed further down.
    RFBGameStateClass s = game(STAGE_PEGGING, mine, theirs, table, crib, waste);
    show(s);
    settle();

    struct Pile {
        const std::vector<int>& cards;
        Vec2 anchor;
        float step;
        float scale;
        float rotation;
        bool elastic;
    };
    // Rows are truncated to whole units. A full-size card centred at 0.55 of its height clears the
    // bottom edge by about 0.05 of that height. The other hand is drawn at half size, so 0.3
    // leaves the same gap at the top: 0.3 - 0.25 = 0.05.
    const float bottomY = std::trunc(0.55f * cardHeight());
    const float topY = std::trunc(H - 0.3f * cardHeight());
    const std::vector<Pile> piles = {
        // The player's hand is centred on 0.49 W (half a step right of where the formula below starts).
        {mine, Vec2(0.49f * W + W / 18, bottomY), W / 9, 1.0f, 0.0f, false},
        {theirs, Vec2(0.5f * W, topY), W / 9 * 0.5f, 0.5f, 0.0f, false},
        {table, Vec2(0.15f * W, 0.5f * H), W / 30, 0.7f, 360.0f, false},
        {crib, Vec2(0.1f * W, 0.25f * H), W / 100, 0.6f, -180.0f, true},
    };
    for (const Pile& pile : piles) {
        const int n = static_cast<int>(pile.cards.size());
        for (int i = 0; i < n; ++i) {
            SCOPED_TRACE(pile.cards[i]);
            CardSprite* c = card(pile.cards[i]);
            // Card i of n lies at anchor + step * (i - n / 2), so the middle of a pile is half a
            // step left of its anchor. For the player's four cards on 1280 units the anchor is
            // 698.3 and the step 142.2: the first lies at 413.9, the last at 840.5, and their
            // middle is 627.2, or 0.49 W.
            const Vec2 expected(pile.anchor.x + pile.step * static_cast<float>(i) - pile.step * static_cast<float>(n) / 2,
                                pile.anchor.y);
            EXPECT_NEAR(c->getPositionX(), expected.x, 1e-3f);
            EXPECT_FLOAT_EQ(c->getPositionY(), expected.y);
            EXPECT_FLOAT_EQ(c->getScaleX(), pile.scale);
            // The angle is compared as it stands, not modulo a full circle: a card on the count
            // must have ended at 360 degrees and one in the hand at 0, though both look upright.
            EXPECT_FLOAT_EQ(c->getRotation(), pile.rotation);
            EXPECT_EQ(c->getElasticMove(), pile.elastic);
        }
    }
    // The earlier counts lie face up in one row, half size, inside the window, away from the crib
    // and clear of the count: each shows the index at its left edge.
    const engine::Size win(W, H);
    // The earlier counts have no fixed formula here. They are held to rules instead: one row, half
    // size, on the far side from the crib, inside the window and clear of every other pile.
    for (std::size_t i = 0; i < waste.size(); ++i) {
        SCOPED_TRACE(waste[i]);
        CardSprite* c = card(waste[i]);
        const engine::Rect box = worldRect(c);
        EXPECT_TRUE(c->isCurrentlyFaceUp());
        EXPECT_FLOAT_EQ(c->getScaleX(), 0.5f);
        EXPECT_FLOAT_EQ(c->getPositionY(), card(waste[0])->getPositionY());
        EXPECT_GT(c->getPositionY(), 0.5f * H) << "the crib is below";
        EXPECT_TRUE(inside(box, win));
        for (const std::vector<int>* other : {&table, &crib, &mine, &theirs}) {
            for (int id : *other) {
                EXPECT_FALSE(overlap(box, worldRect(card(id)))) << id;
            }
        }
        if (i > 0) {
            EXPECT_GE(c->getPositionX() - card(waste[i - 1])->getPositionX(), 0.3f * box.size.width);
        }
    }

    // The whole of both hands is on screen.
    const float halfWidth = card(1)->getContentSize().width / 2;
    // Cards 1 and 43 are the first and last of the player's hand, drawn at full size, so half the
    // unscaled width is the right margin. The quarter of the card height used for the top row is
    // half the height of a card drawn at half size.
    EXPECT_GE(card(1)->getPositionX() - halfWidth, 0.0f);
    EXPECT_LE(card(43)->getPositionX() + halfWidth, W);
    EXPECT_GE(bottomY - cardHeight() / 2, 0.0f);
    EXPECT_LE(topY + cardHeight() / 4, H);

    // The crib goes to the dealer's side, the earlier counts to the other.
    s.setCribberId_(kBot);
    show(s);
    // The dealer's side shows in the targets after one frame. The overlap checks read where the
    // cards are drawn, so they have to wait for settle.
    EXPECT_FLOAT_EQ(card(4)->getTargetPosition().y, 0.75f * H);
    EXPECT_LT(card(5)->getTargetPosition().y, 0.5f * H);
    settle();
    for (int id : waste) {
        EXPECT_TRUE(inside(worldRect(card(id)), win)) << id;
        for (int c : crib) {
            EXPECT_FALSE(overlap(worldRect(card(id)), worldRect(card(c)))) << id;
        }
    }
}

// A phone held upright: the app's portrait area at a phone's shape.
class CardTablePortrait : public CardTable {
protected:
    engine::Size windowSize() const override { return engine::Size(512, 1108); }
    // Art at the app's scale, as on the phone.
    void configure() override { GameConfig::reload(DesignArea::forWindow(windowSize())); }
};

// Both hands hold six cards and the count and the waste eight each, a crowded table. The pass for
// the second dealer starts from the table the first left, so the crib and the earlier counts have
// to change sides without ending up on another pile.
TEST_F(CardTablePortrait, ThePilesLieApartInsideTheWindowAndTheCribGoesToTheDealer)
{
    joinAsPlayer();
    const std::vector<int> mine = {1, 15, 29, 43, 6, 20};
    const std::vector<int> theirs = {2, 16, 30, 44, 7, 21};
    const std::vector<int> table = {3, 17, 31, 45, 8, 22, 9, 23};
    const std::vector<int> crib = {4, 18, 32, 46};
    const std::vector<int> waste = {5, 19, 33, 47, 10, 24, 11, 25};
    RFBGameStateClass s = game(STAGE_PEGGING, mine, theirs, table, crib, waste);
    const engine::Size win(W, H);
    const TableLayout layout = TableLayout::forArea(win);
    for (int cribber : {kMe, kBot}) {
        SCOPED_TRACE(cribber);
        s.setCribberId_(cribber);
        show(s);
        settle();
        const std::vector<const std::vector<int>*> piles = {&mine, &theirs, &table, &crib, &waste};
        for (std::size_t p = 0; p < piles.size(); ++p) {
            for (int id : *piles[p]) {
                const engine::Rect box = worldRect(card(id));
                EXPECT_TRUE(inside(box, win)) << id;
                // Starting q at p + 1 compares each pair of the five piles once, ten pairs in all.
                // Cards of the same pile are not compared, because in a narrow window they may
                // overlap.
                for (std::size_t q = p + 1; q < piles.size(); ++q) {
                    for (int other : *piles[q]) {
                        EXPECT_FALSE(overlap(box, worldRect(card(other)))) << id << " and " << other;
                    }
                }
            }
        }
        EXPECT_EQ(card(4)->getPosition().y, (cribber == kMe ? layout.cribBottom : layout.cribTop).y);
        // The earlier counts lie between the count and the board, whoever deals.
        EXPECT_GT(card(5)->getPositionY(), card(3)->getPositionY());
        // The player's six cards overlap, each showing a strip wide enough for a finger (44
        // points at a phone's 0.76 points a unit).
        std::vector<float> lefts;
        for (int id : mine) {
            lefts.push_back(worldRect(card(id)).getMinX());
        }
        // The hand is laid out by rank, not in the order of the list, so the left edges are sorted
        // before neighbours are compared. The limit comes from the finger size: 44 / 0.76 = 57.9,
        // taken as 58 units.
        std::sort(lefts.begin(), lefts.end());
        for (std::size_t i = 0; i + 1 < lefts.size(); ++i) {
            EXPECT_GE(lefts[i + 1] - lefts[i], 58.0f);
        }
    }
}

// The plain pile formula would centre the first of eight cards at 0.15 W - 8 * W / 30 / 2, just
// 21.3 units from the left edge on 1280. Any card wider than about 43 units would then stick out,
// so a long count needs its own limit.
TEST_F(CardTable, ALongCountStaysInsideTheWindow)
{
    joinAsPlayer();
    // Four aces and four twos: eight cards on one count.
    show(game(STAGE_PEGGING, {}, {}, {1, 14, 27, 40, 2, 15, 28, 41}));
    settle();
    for (int id : {1, 14, 27, 40, 2, 15, 28, 41}) {
        EXPECT_TRUE(inside(worldRect(card(id)), engine::Size(W, H))) << id;
    }
}

TEST_P(CardTableLayout, TheCardsAreDrawnWhereTheyLie)
{
    joinAsPlayer();
    // A felt under the table, as the score board lays one.
    engine::LayerColor* felt = engine::LayerColor::create(engine::Color4B(20, 90, 50, 255));
    // The negative order puts the felt beneath the card layer. Its known colour is what the pixel
    // checks below tell the cards from.
    driver->add(felt, -1);
    RFBGameStateClass s = game(STAGE_PEGGING, {1, 15, 29, 43}, {2, 16, 30}, {3, 17}, {4, 18, 31, 44}, {5, 19});
    s.getHandByID(HAND_DECK)->setFaceUpForPublic(s.getHandByID(HAND_DECK)->getTopCard().id, true);
    show(s);
    settle();
    driver->step(1);
    // The middle of the window has to be bare felt. Asserting its colour first matters: if a card
    // lay there, the comparisons in the loop would be made against paper instead of the table.
    const engine::Color4B background = driver->pixelAt(Vec2(0.5f * W, 0.5f * H));
    EXPECT_EQ(background, engine::Color4B(20, 90, 50, 255));
    // Each sample is taken a fifth of the drawn height above the card's centre, still well inside
    // the card. The offset is multiplied by the scale because the hands and the count are drawn at
    // different sizes.
    for (int id : {1, 43, 2, 3, 17}) {
        const Vec2 centre = engine::TestDriver::worldCentre(card(id));
        EXPECT_NE(driver->pixelAt(centre + Vec2(0, 0.2f * card(id)->getContentSize().height * card(id)->getScaleY())),
                  background)
            << "card " << id;
    }
    // The four of hearts lies face up on the count, turned a full circle: nothing of its folded
    // back shows across the blank middle of its face.
    const Vec2 middle = engine::TestDriver::worldCentre(card(17));
    // The paper colour is read 12 units right of the middle, outside the block that is scanned.
    // The block is 9 by 25 samples, and one counts as a mark when its three colour differences add
    // up to more than 24, so slight blending does not fail the test.
    const engine::Color4B paper = driver->pixelAt(middle + Vec2(12, 0));
    int marks = 0;
    for (int dy = -12; dy <= 12; ++dy) {
        for (int dx = -4; dx <= 4; ++dx) {
            const engine::Color4B p = driver->pixelAt(middle + Vec2(static_cast<float>(dx), static_cast<float>(dy)));
            marks += std::abs(p.r - paper.r) + std::abs(p.g - paper.g) + std::abs(p.b - paper.b) > 24 ? 1 : 0;
        }
    }
    EXPECT_EQ(marks, 0);
    // Pictures are written only when the variable names a folder. The window's shape picks the
    // file name, so the two parameters do not overwrite each other.
    if (const char* folder = std::getenv("CRIB_CARDS_SCREENSHOT")) {
        EXPECT_TRUE(driver->saveScreenshot(std::string(folder) + (W > H ? "/landscape.png" : "/portrait.png")));
    }
}

// The window's shape gives each case its name. The names have to differ within the suite and may
// hold only letters, digits and underscores, or gtest rejects them.
INSTANTIATE_TEST_SUITE_P(Windows, CardTableLayout, testing::Values(engine::Size(1280, 720), engine::Size(720, 1280)),
                         [](const testing::TestParamInfo<engine::Size>& info) {
                             return info.param.width > info.param.height ? "Landscape" : "Portrait";
                         });

TEST_F(CardTable, TheHandIsSortedAndADiscardLeavesAGapUnderTheFinger)
{
    joinAsPlayer();
    // King, two and eight of diamonds, ace of clubs, six of spades, seven of hearts.
    show(game(STAGE_DISCARD, {13, 2, 27, 45, 20, 8}, {14, 15, 16, 17, 18, 19}));
    settle();
    // Ids run in suits of 13, so the rank is (id - 1) % 13 + 1: 27 is an ace, 45 a six and 20 a
    // seven. The order expected on the table goes by rank and leaves the suits mixed.
    const std::vector<int> byRank = {27, 2, 45, 20, 8, 13};
    std::vector<Vec2> places;
    for (int id : byRank) {
        places.push_back(card(id)->getPosition());
    }
    for (std::size_t i = 1; i < places.size(); ++i) {
        EXPECT_GT(places[i].x, places[i - 1].x) << byRank[i];
        EXPECT_FLOAT_EQ(places[i].y, places[0].y);
    }

    // The six and the seven are chosen and thrown to the crib.
    ASSERT_TRUE(driver->tap(places[2]));
    settle();
    EXPECT_TRUE(driver->tap(card(20)->getPosition()));
    settle();
    ASSERT_TRUE(driver->tapNode(layer->getThrowButton()));
    settle();
    // No new state has come since the throw, so the layer must have moved the two cards into the
    // crib by itself. The other four must be exactly where they were: closing up at once would put
    // another card under the finger that has just tapped.
    for (int id : {45, 20}) {
        EXPECT_FLOAT_EQ(card(id)->getRotation(), -180.0f) << id;
    }
    for (std::size_t i : {0u, 1u, 4u, 5u}) {
        EXPECT_EQ(card(byRank[i])->getPosition(), places[i]) << byRank[i];
    }

    // The crib full, the four close up round the middle again.
    show(game(STAGE_CRIB_FULL, {13, 2, 27, 8}, {14, 15, 16, 17}, {}, {45, 20, 18, 19}));
    settle();
    float sum = 0.0f;
    // The mean of the four x values is the middle of the hand, so this holds whatever the step
    // between the cards is.
    for (int id : {27, 2, 8, 13}) {
        sum += card(id)->getPositionX();
    }
    EXPECT_NEAR(sum / 4.0f, 0.49f * W, 0.01f);
    EXPECT_LT(card(27)->getPositionX(), card(2)->getPositionX());
    EXPECT_LT(card(8)->getPositionX(), card(13)->getPositionX());
}

TEST_F(CardTable, TheCutCardsStayInSightLongEnoughToBeRead)
{
    joinAsPlayer();
    CribbageGameState cut = spreadForCut();
    show(cut);
    settle();
    // The first and the last card of the spread are taken, the two ends of the row, so the
    // player's and the computer's cut are different cards.
    const int theirs = cut.getHandByID(HAND_TABLE)->cards.front().id;
    const int mine = cut.getHandByID(HAND_TABLE)->getTopCard().id;
    cut.MoveCard(theirs, kBot, true, true);
    cut.MoveCard(mine, kMe, true, true);
    cut.setGameStage(STAGE_CUT_DONE);
    show(cut);
    const Vec2 cutPlace = card(mine)->getTargetPosition();

    // The deal follows two seconds later, as the room does it: both cards are still up.
    driver->stepFor(2.0f);
    CribbageGameState deal = cut;
    // The dealer is settled while the cut cards are still in the hands. The next call gathers
    // everything into the deck, after which there would be no cut left to compare.
    deal.setCribberIdFromCut();
    deal.collectAllToDeckAndFlush();
    deal.setGameStage(STAGE_DEAL);
    show(deal);
    const float shownFor = CardSprite::kMoveTime + 2 * CardSprite::kTurnHalfTime + CardLayer::kCutReadingTime;
    // Two seconds have passed since the cut was shown, so this stops 0.2 s short of the reading
    // time, give or take the frames stepped by show. The 0.3 s further down goes about 0.1 s past
    // it. The deal has arrived already, so the layer must be holding it back for these cards.
    driver->stepFor(shownFor - 2.2f);
    for (int id : {mine, theirs}) {
        EXPECT_TRUE(card(id)->isShowingFace()) << id;
    }
    EXPECT_EQ(card(mine)->getPosition(), cutPlace);
    driver->stepFor(0.3f);
    EXPECT_NE(card(mine)->getTargetPosition(), cutPlace) << "back to the deck for the deal";
    settle();
    EXPECT_FALSE(card(mine)->isCurrentlyFaceUp());
}

TEST_F(CardTable, CardsInNoPileWaitUnderTheDeck)
{
    joinAsPlayer();
    show(game(STAGE_COUNT_OVER, {}, {}, {}, {}, {1, 2, 3, 4, 14, 15, 16, 17}));
    settle();
    // The other seat's hand is shown; the player's own waits for its turn.
    RFBGameStateClass shown = game(STAGE_SHOW_HAND, {}, {14, 15, 16, 17});
    // The hand is dealt hidden from the player, so the public flag is set by hand to make it the
    // one on show.
    for (RfbCardClass& c : shown.getHandByID(kBot)->cards) {
        c.faceUpPublic = true;
    }
    show(shown);
    settle();
    // Card 30 stands for the deck. A stack of 52 cards a tenth of a unit apart is at most 51 * 0.1
    // = 5.1 long, so a distance under 6 means that the card lies on the stack.
    const Vec2 deck = card(30)->getPosition();
    for (int id : {1, 2, 3, 4}) {
        // The deck's cards lie a tenth of a unit apart.
        EXPECT_LT(card(id)->getPosition().distance(deck), 6.0f) << id;
        EXPECT_FALSE(card(id)->isCurrentlyFaceUp()) << id;
    }
    EXPECT_TRUE(card(14)->isCurrentlyFaceUp());
}

// The show of the crib, with the other layers that share the screen with it, on the design area
// fitted into windows of every shape.
class CribShow : public CardTable, public testing::WithParamInterface<engine::Size> {
protected:
    // Does the whole set-up itself and does not call CardTable's. The design size has to be set
    // before GameConfig reloads and W and H are read. The three layers are made before the manager
    // because it is built with them, and joinAsPlayer needs the manager.
    void SetUp() override
    {
        openScreens(GetParam());
        // As the app lays the table out: one landscape area, fitted whole into the window.
        driver->director()->setDesignSize(engine::Size(1280, 720));
        GameConfig::reload();
        W = GameConfig::Ins()->m_winSize.width;
        H = GameConfig::Ins()->m_winSize.height;
        board = driver->add(ScoreBoardLayer::create());
        layer = driver->add(CardLayer::create());
        hud = driver->add(HUDLayer::create());
        ASSERT_NE(board, nullptr);
        ASSERT_NE(layer, nullptr);
        ASSERT_NE(hud, nullptr);
        testing::internal::CaptureStdout();
        manager = clienttest::tableManager(layer, nullptr, board, hud);
        testing::internal::GetCapturedStdout();
        joinAsPlayer();
        board->setView(&manager->getView());
        hud->setTable(&manager->getView(), manager.get());
    }

    void TearDown() override
    {
        // The table goes first, then the popups. PopupManager is a singleton that outlives the
        // test, so a popup left in it would carry over into the next one.
        CardTable::TearDown();
        PopupManager::getInstance()->removeAll();
    }

    ScoreBoardLayer* board = nullptr;
    HUDLayer* hud = nullptr;
};

// Each pass builds a fresh state for one dealer and compares 13 cards: two hands of four, the crib
// and the start card. That makes 78 pairs, and the crib box, the OK button and both names are then
// held against every card.
TEST_P(CribShow, NoCardCoversAnotherOrTheButtonsAndNamesAndNoneLeavesTheWindow)
{
    const std::vector<int> ownHand = {5, 20, 35, 50};   // five, seven, nine, jack
    const std::vector<int> crib = {1, 15, 29, 43};      // ace, two, three, four
    const std::vector<int> otherHand = {10, 24, 38, 52}; // ten, jack, queen, king
    for (int cribber : {kMe, kBot}) {
        SCOPED_TRACE(cribber);
        CribbageGameState s;
        s.setGameStage(STAGE_SHOW_CRIB);
        s.createNewHandWithId(kMe, true, false);
        s.createNewHandWithId(kBot, true, true);
        const int other = cribber == kMe ? kBot : kMe;
        for (int c : ownHand) {
            // The cribber's own cards and the crib go to the same hand id, and what sets them
            // apart here is the face flags: the own cards are hidden even from their owner, the
            // crib is public.
            s.MoveCard(c, cribber, false, false);
        }
        for (int c : crib) {
            s.MoveCard(c, cribber, true, true);
        }
        for (int c : otherHand) {
            s.MoveCard(c, other, true, true);
        }
        RFBHandClass* deck = s.getHandByID(HAND_DECK);
        // The start card is read from the deck after the twelve cards have been moved out, so it
        // cannot be one of them.
        const int startCard = deck->getTopCard().id;
        deck->setFaceUpForPublic(startCard, true);
        s.setCribberId_(cribber);
        // With the player's ok flag cleared the OK button is expected on screen. The check further
        // down insists on that, since a hidden button covering nothing would prove nothing.
        s.getHandByID(kMe)->ok = false;
        RFBClientListClass names;
        names.addClient(RfbClientInfo(kMe, "Annabell", "", 3));
        names.addClient(RfbClientInfo(kBot, "Computer", "", 4));
        // The names are set so that the labels have their text, and with it their real width, when
        // they are compared with the cards and the button.
        board->ClientListFromServer(names);
        // The same state goes to all three layers, because show passes it to the card layer alone.
        board->gameStateFromServer(s);
        hud->gameStateFromServer(s);
        show(s);
        settle();

        std::vector<int> onTable = ownHand;
        onTable.insert(onTable.end(), crib.begin(), crib.end());
        onTable.insert(onTable.end(), otherHand.begin(), otherHand.end());
        onTable.push_back(startCard);
        std::vector<engine::Rect> boxes;
        for (int id : onTable) {
            boxes.push_back(worldRect(card(id)));
            EXPECT_TRUE(inside(boxes.back(), engine::Size(W, H))) << id;
        }
        for (std::size_t a = 0; a < boxes.size(); ++a) {
            for (std::size_t b = a + 1; b < boxes.size(); ++b) {
                EXPECT_FALSE(overlap(boxes[a], boxes[b])) << onTable[a] << " and " << onTable[b];
            }
        }
        // The crib shows its faces in the cribber's row; the cribber's own hand lies aside face down.
        for (int id : crib) {
            EXPECT_TRUE(card(id)->isShowingFace()) << id;
            EXPECT_FLOAT_EQ(card(id)->getPositionY(), card(crib[0])->getPositionY());
        }
        for (int id : ownHand) {
            EXPECT_FALSE(card(id)->isCurrentlyFaceUp()) << id;
        }
        const engine::Rect cribBox = worldRect(board->getCribMarker());
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_FALSE(overlap(boxes[i], cribBox)) << onTable[i];
        }

        ASSERT_TRUE(hud->getOkButton()->isVisible());
        const engine::Rect ok = worldRect(hud->getOkButton());
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_FALSE(overlap(ok, boxes[i])) << "OK on card " << onTable[i];
        }
        for (ProfilePicSprite* picture : {board->getBottomPicture(), board->getTopPicture()}) {
            EXPECT_FALSE(overlap(ok, worldRect(picture->getNameLabel()))) << picture->getNameLabel()->getString();
            for (std::size_t i = 0; i < boxes.size(); ++i) {
                EXPECT_FALSE(overlap(worldRect(picture->getNameLabel()), boxes[i])) << onTable[i];
            }
        }
        if (const char* folder = std::getenv("CRIB_CARDS_SCREENSHOT")) {
            driver->step(1);
            EXPECT_TRUE(driver->saveScreenshot(std::string(folder) + "/crib_show_" + std::to_string(cribber) + "_" +
                                               std::to_string(static_cast<int>(GetParam().width)) + ".png"));
        }
    }
}

// In this landscape area not even neighbours in a hand of six may overlap, unlike on the upright
// phone, where a strip of each card is enough. Both dealers are tried because the crib box belongs
// to the dealer.
TEST_P(CribShow, SixDealtCardsCoverNeitherTheCribBoxNorTheTurnTimer)
{
    const std::vector<int> ownHand = {1, 17, 33, 49, 12, 26}; // ace, four, seven, ten, queen, king
    for (int cribber : {kMe, kBot}) {
        SCOPED_TRACE(cribber);
        CribbageGameState s;
        s.setGameStage(STAGE_DISCARD);
        s.createNewHandWithId(kMe, true, false);
        s.createNewHandWithId(kBot, true, true);
        for (int c : ownHand) {
            s.MoveCard(c, kMe, false, true);
        }
        s.setCribberId_(cribber);
        board->gameStateFromServer(s);
        hud->gameStateFromServer(s);
        show(s);
        settle();

        const engine::Rect cribBox = worldRect(board->getCribMarker());
        const engine::Rect timer = worldRect(board->getBottomTimer());
        // Only later cards are compared with each one, so the fifteen pairs of the hand are
        // checked once each.
        for (std::size_t i = 0; i < ownHand.size(); ++i) {
            const engine::Rect box = worldRect(card(ownHand[i]));
            EXPECT_TRUE(inside(box, engine::Size(W, H))) << ownHand[i];
            EXPECT_FALSE(overlap(box, cribBox)) << ownHand[i];
            EXPECT_FALSE(overlap(box, timer)) << ownHand[i];
            for (std::size_t j = i + 1; j < ownHand.size(); ++j) {
                EXPECT_FALSE(overlap(box, worldRect(card(ownHand[j])))) << ownHand[i] << " and " << ownHand[j];
            }
        }
    }
}

// The window's size makes the name, such as 1024x768. Four different shapes are fitted around the
// same 1280 by 720 table.
INSTANTIATE_TEST_SUITE_P(Windows, CribShow,
                         testing::Values(engine::Size(1280, 720), engine::Size(720, 1280), engine::Size(1024, 768),
                                         engine::Size(2400, 1080)),
                         [](const testing::TestParamInfo<engine::Size>& info) {
                             return std::to_string(static_cast<int>(info.param.width)) + "x" +
                                    std::to_string(static_cast<int>(info.param.height));
                         });

TEST_F(CardTable, APlayerSeesOwnCardsAndPublicOnesTheRestFaceDown)
{
    RFBGameStateClass s = game(STAGE_PEGGING, {1, 2}, {14, 15}, {27}, {40, 41});
    // The start card, turned up on the deck.
    const int startCard = s.getHandByID(HAND_DECK)->getTopCard().id;
    // The start card stays in the deck and is turned up there, so it is the one deck card expected
    // face up, both before and after the player joins.
    s.getHandByID(HAND_DECK)->setFaceUpForPublic(startCard, true);

    // Before the game manager is set, only public cards show.
    show(s);
    EXPECT_FALSE(card(1)->getFaceUp());
    EXPECT_TRUE(card(27)->getFaceUp());
    EXPECT_TRUE(card(startCard)->getFaceUp());

    // From here on the layer knows which hand is the player's. Cards 1 and 2 turn up, while 40 and
    // 41 stay down although the player deals: being the dealer does not open the crib before its
    // show.
    joinAsPlayer();
    show(s);
    settle();
    struct Expect {
        int id;
        bool faceUp;
    };
    for (const Expect& e : std::vector<Expect>{{1, true}, {2, true}, {14, false}, {15, false}, {27, true},
                                               {40, false}, {41, false}, {startCard, true}}) {
        EXPECT_EQ(card(e.id)->isCurrentlyFaceUp(), e.faceUp) << e.id;
    }
    for (int id = 3; id <= 13; ++id) {
        // Guards the loop in case the deck's top card is one of these ids, since the start card is
        // face up.
        if (id != startCard) {
            EXPECT_FALSE(card(id)->isCurrentlyFaceUp()) << "deck card " << id;
        }
    }
}

TEST_F(CardTable, AWatcherSeesBothHandsFaceUpWithTheLowerIdAtTheBottom)
{
    // The id 77 matches neither hand, which makes this client a watcher. With no hand of its own
    // to put at the bottom, the layer has to choose, and the lower id decides.
    giveId(77);
    layer->setTable(&manager->getView(), manager.get());
    RFBGameStateClass s = game(STAGE_PEGGING, {1, 2}, {14, 15}, {}, {40, 41});
    show(s);
    settle();
    for (int id : {1, 2, 14, 15}) {
        EXPECT_TRUE(card(id)->isCurrentlyFaceUp()) << id;
    }
    EXPECT_FALSE(card(40)->isCurrentlyFaceUp()) << "the crib stays hidden";
    EXPECT_TRUE(layer->isHandAtBottom(kMe));
    EXPECT_FALSE(layer->isHandAtBottom(kBot));
    EXPECT_FLOAT_EQ(card(1)->getPositionY(), std::trunc(0.55f * cardHeight()));
    EXPECT_FLOAT_EQ(card(14)->getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(card(40)->getPositionY(), 0.25f * H) << "the dealer kMe sits at the bottom";
}

TEST_F(CardTable, OnlyCardsThePlayerMayPlayPulse)
{
    joinAsPlayer();
    // Discarding: every card of the player's own hand.
    show(game(STAGE_DISCARD, {1, 2, 3, 4, 5, 6}, {14, 15, 16, 17, 18, 19}));
    for (int id : {1, 2, 3, 4, 5, 6}) {
        EXPECT_TRUE(card(id)->isHighLighted()) << id;
    }
    for (int id : {14, 15, 16, 17, 18, 19, 30}) {
        EXPECT_FALSE(card(id)->isHighLighted()) << id;
    }

    // Pegging on a count of 25: a six pulses, a seven would make 32.
    const std::vector<int> count = {10, 24, 5}; // ten, jack, five
    // The ten and the jack count ten each and the five makes 25. Card 19 is a six and brings it to
    // exactly 31, which is allowed; card 20 is a seven and would bring it to 32.
    RFBGameStateClass pegging = game(STAGE_PEGGING, {19, 20}, {40}, count);
    show(pegging);
    EXPECT_TRUE(card(19)->isHighLighted());
    EXPECT_FALSE(card(20)->isHighLighted());
    EXPECT_FALSE(card(40)->isHighLighted());
    for (int id : count) {
        EXPECT_FALSE(card(id)->isHighLighted());
    }
    EXPECT_FALSE(card(1)->isHighLighted()) << "discard pulses stop";

    pegging.setCurrentTurnPlayerId(kBot);
    show(pegging);
    EXPECT_FALSE(card(19)->isHighLighted()) << "not on the other player's turn";

    show(game(STAGE_SHOW_HAND, {19, 20}, {40}));
    EXPECT_FALSE(card(19)->isHighLighted());
}

TEST_F(CardTable, AdsOnlyBetweenGamesAndAtTheDeal)
{
    const std::vector<std::pair<int, bool>> stages = {
        {0, true},   {2, false},  {3, false},  {4, false},  {5, true},   {6, false},  {7, false},
        {9, false},  {11, false}, {12, true},  {13, false}, {14, false}, {18, false}, {19, false},
        {20, true},  {21, true},
    };
    // The same layer goes through all the stages in turn, so each answer has to follow the newest
    // state and not one that came before it.
    for (const auto& [stage, allowed] : stages) {
        RFBGameStateClass s;
        s.setGameStage(static_cast<GameStateStage>(stage));
        show(s);
        EXPECT_EQ(layer->canAdsBeShown(), allowed) << stage;
    }
}

// The frame counts are tied to the length of a move. The first check comes 6 frames into the move,
// the second after 15, when it has ended, and the last 14 frames later, when the next has ended
// too. A change to the move time means choosing them again.
TEST_F(CardTable, ANewStateMidMoveLetsTheCardFinishThenMovesItOn)
{
    joinAsPlayer();
    show(game(STAGE_PEGGING, {19, 20}, {40}));
    settle();
    CardSprite* six = card(19);
    const Vec2 inHand = six->getPosition();

    show(game(STAGE_PEGGING, {20}, {40}, {19})); // laid on the count
    const Vec2 onTable = six->getTargetPosition();
    ASSERT_NE(onTable, inHand);
    driver->step(5);
    ASSERT_NE(six->getPosition(), onTable);
    show(game(STAGE_PEGGING, {20}, {40}, {}, {}, {19})); // the count is over: to the waste
    // The target already names the waste while the card still flies to the count. It tells where
    // the newest state wants the card, not where the move under way will end.
    const Vec2 inWaste = six->getTargetPosition();
    ASSERT_NE(inWaste, onTable);
    driver->step(8);
    EXPECT_EQ(six->getPosition(), onTable) << "the move under way ends where it was going";
    driver->step(14);
    EXPECT_EQ(six->getPosition(), inWaste);
    EXPECT_FLOAT_EQ(six->getScaleX(), 0.5f);
    EXPECT_EQ(card(19), six) << "one sprite per card, kept";
    EXPECT_EQ(cardCount(), 52);
}

TEST_F(CardTable, BrokenStatesAreDrawnAsFarAsTheyGoAndNeverCrash)
{
    joinAsPlayer();
    std::vector<RFBGameStateClass> states;
    {
        // Hands the table does not know, cards that do not exist, a card in two hands.
        RFBGameStateClass s = game(STAGE_PEGGING, {1, 2}, {14});
        // The table has no place for hand 999. Ids 0, 53 and 200 lie outside 1 to 52, and card 1
        // is in the player's hand as well, so two hands claim one sprite.
        RFBHandClass stranger;
        stranger.setHandId(999);
        stranger.addCard(RfbCardClass(3));
        stranger.addCard(RfbCardClass(0));
        stranger.addCard(RfbCardClass(53));
        stranger.addCard(RfbCardClass(200));
        stranger.addCard(RfbCardClass(1));
        s.addHand(stranger);
        RFBHandClass zero;
        zero.addCard(RfbCardClass(4));
        s.addHand(zero);
        s.setCribberId_(4242);
        states.push_back(s);
    }
    // Without the player's hand, in every stage that takes taps.
    for (GameStateStage stage : {STAGE_CUT, STAGE_DISCARD, STAGE_PEGGING}) {
        // It is the player's turn, but the only hands belong to 30 and 31. Any code that looks up
        // the player's hand to judge a tap finds none.
        RFBGameStateClass s;
        s.setGameStage(stage);
        s.createNewHandWithId(30, true, false);
        s.createNewHandWithId(31, true, false);
        s.MoveCard(7, 30, false, true);
        s.setCurrentTurnPlayerId(kMe);
        states.push_back(s);
    }
    {
        // No hands at all, and a stage that does not exist.
        RFBGameStateClass s;
        s.hands.clear();
        // The count is kept apart from the list of hands, so both are cleared and still agree.
        s.numHands = 0;
        s.setGameStage(static_cast<GameStateStage>(77));
        states.push_back(s);
    }
    for (const RFBGameStateClass& s : states) {
        // All states go to the same layer one after another, so the step from one broken table to
        // the next is tried too. Every card is tapped whatever comes of it; the point is that the
        // layer survives and has neither gained nor lost a sprite.
        show(s);
        settle();
        for (int id = 1; id <= 52; ++id) {
            driver->tapNode(card(id));
        }
        driver->step(2);
        EXPECT_EQ(cardCount(), 52);
    }
    EXPECT_EQ(layer->getParent(), driver->scene());
}

TEST_F(CardTable, TouchesNoCardClaimsReachTheGestureLayer)
{
    joinAsPlayer();
    show(game(STAGE_PEGGING, {19}, {40}));
    settle();
    // Clearing the log leaves just the entries made by the touches below. The layer's gesture code
    // writes one when a touch reaches it, so 0 means the card kept the tap and 1 means that it
    // went through.
    driver->log().clear();
    driver->tapNode(card(19));
    EXPECT_EQ(driver->log().count("Deltatime"), 0) << "the card took the touch";
    driver->tap(Vec2(0.5f * W, 0.4f * H));
    EXPECT_EQ(driver->log().count("Deltatime"), 1);
    // The drag goes from 0.3 W to 0.7 W at one height, 512 units to the right, so the direction is
    // clear.
    driver->drag(Vec2(0.3f * W, 0.4f * H), Vec2(0.7f * W, 0.4f * H));
    EXPECT_EQ(layer->getDirection(), XTLayer::XTTouchDirectionRight);
}

// The card table whose game manager is connected to a server played by the test, so every move
// a tap sends is read off the wire.
class CardTaps : public CardTable {
protected:
    // CardTable::SetUp makes a manager without a connection, and the one made here takes its
    // place. The port is stored before triggerConnection so that the manager connects to this
    // server.
    void SetUp() override
    {
        CardTable::SetUp();
        engine::UserDefault::getInstance()->setIntegerForKey("serverPort", server.port());
        testing::internal::CaptureStdout();
        manager = clienttest::tableManager(layer, nullptr, nullptr, nullptr);
        manager->triggerConnection();
        ASSERT_TRUE(server.accept());
        server.handshake();
        // The manager sends three messages after the handshake. They are read off here, so the
        // first message a test reads is the first one its own taps caused.
        for (int request = 0; request < 3; ++request) {
            ASSERT_FALSE(server.readMessageSkippingPings().empty());
        }
        server.send(clienttest::identityMessage(kMe, "Bob", 4));
        // The identity arrives over the connection, so the test waits until the manager reports
        // it. Only then is the layer given the table, the same order as in joinAsPlayer, with the
        // id coming from the server this time.
        const bool identified = clienttest::eventually([&] { return manager->getMyClientId() == kMe; });
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(identified);
        layer->setTable(&manager->getView(), manager.get());
    }

    void TearDown() override
    {
        // Ends the connection while the server still exists. CardTable::TearDown resets the same
        // pointer again, which does nothing once it is empty.
        manager.reset();
        CardTable::TearDown();
    }

    // The next message must be exactly this move.
    void expectMove(int cardId, int from, int to, bool faceUpForAll, bool faceUpForOwner)
    {
        // The size and the type byte are asserted before the fields are read out of the raw bytes.
        // A failed assertion leaves this helper alone, and the calling test goes on.
        const clienttest::Bytes message = server.readMessageSkippingPings();
        ASSERT_EQ(message.size(), static_cast<std::size_t>(sz_rfbCardMovedToHandMsg));
        ASSERT_EQ(message[0], static_cast<char>(rfbCardMovedToHand));
        const RfbCardMove move = RfbMessages::readCardMoved(message.data());
        EXPECT_EQ(move.cardId, cardId);
        EXPECT_EQ(move.fromHandId, from);
        EXPECT_EQ(move.toHandId, to);
        EXPECT_EQ(move.faceUpForAll, faceUpForAll);
        EXPECT_EQ(move.faceUpForOwner, faceUpForOwner);
    }

    // Lays the ace of spades on a fresh count and checks that its move is the next message, so
    // that nothing was sent before it.
    void expectNothingSentSoFar()
    {
        // Messages arrive in the order they were sent, so a stray move from before would be read
        // first and would not match this one. That proves silence without waiting for a timeout.
        // It replaces the whole table, so tests call it last.
        show(game(STAGE_PEGGING, {40}, {41}));
        settle();
        driver->tapNode(card(40));
        SCOPED_TRACE("the first move sent since");
        expectMove(40, kMe, HAND_TABLE, true, true);
    }

    // A tap on the card once the cards have reached their places and turned.
    void tap(int cardId)
    {
        // The wait covers one move and both halves of a turn, with 0.05 s to spare. A card still
        // flying or turning takes no tap, so a shorter wait would make a refused tap prove
        // nothing.
        driver->stepFor(CardSprite::kMoveTime + 2.0f * CardSprite::kTurnHalfTime + 0.05f);
        driver->tapNode(card(cardId));
    }

    clienttest::FakeServer server;
};

TEST_F(CardTaps, APlayableCardTappedInThePeggingIsLaidOnTheCountAndSent)
{
    // The state comes the whole way, over the wire, through the game manager.
    RFBGameStateClass s = game(STAGE_PEGGING, {19, 20}, {30, 31}, {10, 24, 5});
    // The buffer starts at the largest message size and is then cut to the length getInBuff
    // reports, so only the bytes of this message are sent.
    std::vector<char> bytes(rfbMaxMessageSize);
    bytes.resize(static_cast<std::size_t>(s.getInBuff(bytes.data(), rfbMaxMessageSize)));
    server.send(bytes);
    // Each try steps a frame, because the state reaches the sprites only as the layer runs. It
    // counts as arrived when the six has a target below 0.5 H, the height of the deck it started
    // on.
    ASSERT_TRUE(clienttest::eventually([&] {
        driver->step(1);
        return card(19)->getTargetPosition().y < 0.5f * H;
    }));

    tap(20); // a seven would make 32
    tap(30); // the computer's
    tap(10); // already on the count
    tap(19); // a six makes 31
    // The three taps before were to be refused. Had one of them sent a move, that move would be
    // read here and fail on its card id.
    expectMove(19, kMe, HAND_TABLE, true, true);
    CardSprite* six = card(19);
    // The six is the fourth card on the count, index 3 of 4. On 1280 units that is 192 + 128 -
    // 85.3 = 234.7. No state has come back from the server, so the layer placed it by itself.
    EXPECT_FLOAT_EQ(six->getTargetPosition().x, 0.15f * W + 3 * W / 30 - 4 * W / 30 / 2) << "laid in the copy at once";
    EXPECT_TRUE(six->getFaceUp());
    EXPECT_FALSE(six->isHighLighted());
    tap(20);
    expectNothingSentSoFar();
}

TEST_F(CardTaps, NothingIsSentOnTheOtherPlayersTurnOrAfterTheCount)
{
    RFBGameStateClass s = game(STAGE_PEGGING, {1, 2}, {14});
    s.setCurrentTurnPlayerId(kBot);
    show(s);
    tap(1);
    EXPECT_NE(card(1)->getTargetPosition().y, 0.5f * H) << "still in the hand";
    // Each of these stages comes with the player's cards in hand, so it is the stage alone that
    // has to stop the tap.
    for (GameStateStage stage : {STAGE_COUNT_OVER, STAGE_SHOW_HAND, STAGE_GAME_OVER, STAGE_DEAL}) {
        show(game(stage, {1, 2}, {14}));
        tap(2);
    }
    expectNothingSentSoFar();
}

TEST_F(CardTaps, TheCutTakesOneCardFromTheSpreadDeckOnly)
{
    CribbageGameState cut = spreadForCut();
    // The computer has cut already.
    const int theirs = cut.getHandByID(HAND_TABLE)->cards.front().id;
    cut.MoveCard(theirs, kBot, true, true);
    show(cut);
    // The right-most card of the spread is the one wholly in sight.
    auto rightMost = [&] { return cut.getHandByID(HAND_TABLE)->getTopCard().id; };
    const int mine = rightMost();
    tap(theirs);
    tap(mine);
    expectMove(mine, HAND_TABLE, kMe, true, true);
    // The layer has made this move in its own state already. The test's copy is brought level with
    // it, so that rightMost now names the next card of the spread.
    cut.MoveCard(mine, kMe, true, true);
    // A second tap on the spread must send nothing, since the player has cut.
    tap(rightMost());
    settle();
    EXPECT_TRUE(card(mine)->isCurrentlyFaceUp());
    EXPECT_FLOAT_EQ(card(mine)->getPositionY(), std::trunc(0.55f * cardHeight())) << "in the player's hand";
    EXPECT_FLOAT_EQ(card(theirs)->getPositionY(), std::trunc(H - 0.3f * cardHeight())) << "the computer's stays";
    expectNothingSentSoFar();
}

TEST_F(CardTaps, TwoDiscardsAreChosenThenThrownAndAThirdIsRefused)
{
    show(game(STAGE_DISCARD, {1, 2, 3, 4, 5, 6}, {14, 15, 16, 17, 18, 19}));
    engine::ControlButton* throwButton = layer->getThrowButton();
    ASSERT_NE(throwButton, nullptr);
    // The comma makes settle run before the height is read, so this is the height of a card at
    // rest in the hand.
    const float resting = (settle(), card(3)->getPositionY());
    tap(14); // the computer's
    tap(3);
    EXPECT_FALSE(throwButton->isVisible()) << "one card chosen of two";
    tap(4);
    // The second tap on a chosen card gives it back and frees its place. That is why the five can
    // still be chosen afterwards, while the six, coming when two are chosen, is refused.
    tap(4); // taken back
    EXPECT_EQ(layer->getChosenCards(), (std::vector<int>{3}));
    tap(5);
    tap(6); // a third is refused
    EXPECT_EQ(layer->getChosenCards(), (std::vector<int>{3, 5}));
    EXPECT_GT(card(3)->getPositionY(), resting) << "a chosen card rises";
    EXPECT_EQ(card(4)->getPositionY(), resting) << "one taken back goes down again";
    EXPECT_TRUE(throwButton->isVisible());
    ASSERT_TRUE(driver->tapNode(throwButton));
    // The moves go out in the order the cards were chosen. They are hidden from all but the owner,
    // yet the cards are expected face down in the crib below: the owner flag opens a card only
    // while it is in the owner's hand.
    expectMove(3, kMe, HAND_CRIB, false, true);
    expectMove(5, kMe, HAND_CRIB, false, true);
    EXPECT_FALSE(throwButton->isVisible());
    EXPECT_TRUE(layer->getChosenCards().empty());
    // The two discards are made, so a further tap on the hand must neither choose nor send a card.
    tap(1);
    settle();
    for (int id : {3, 5}) {
        CardSprite* c = card(id);
        EXPECT_FLOAT_EQ(c->getRotation(), -180.0f) << "crib cards lie upside down";
        EXPECT_FLOAT_EQ(c->getScaleX(), 0.6f);
        EXPECT_TRUE(c->getElasticMove());
        EXPECT_FALSE(c->isCurrentlyFaceUp()) << "the owner's card shows only in the owner's hand";
        EXPECT_FLOAT_EQ(c->getPositionY(), 0.25f * H) << "the player deals";
    }
    EXPECT_TRUE(card(1)->isCurrentlyFaceUp());
    expectNothingSentSoFar();
}

TEST_F(CardTaps, ACardFlyingInOrStillFaceDownNeitherGlowsNorTakesATap)
{
    show(game(STAGE_DISCARD, {1, 2, 3, 4, 5, 6}, {14, 15, 16, 17, 18, 19}));
    CardSprite* three = card(3);
    driver->step(2);
    // Two things are told apart here: isHighLighted says that the rules allow the card to be
    // tapped, and the visibility of its highlight says that the glow is drawn. The glow waits
    // until the card rests face up, and so does the tap.
    EXPECT_TRUE(three->isHighLighted());
    EXPECT_FALSE(three->getHighlight()->isVisible()) << "no glow on a card in flight";
    driver->tapNode(three);
    // After the move time the card has arrived but is still turning. The turn takes two half times
    // more, which the last wait adds before the tap that counts.
    driver->stepFor(CardSprite::kMoveTime);
    EXPECT_FALSE(three->isShowingFace()) << "arrived, still turning";
    EXPECT_FALSE(three->getHighlight()->isVisible());
    driver->tapNode(three);
    driver->stepFor(2.0f * CardSprite::kTurnHalfTime);
    ASSERT_TRUE(three->isAtRest());
    EXPECT_TRUE(three->getHighlight()->isVisible());
    EXPECT_TRUE(layer->getChosenCards().empty()) << "neither tap chose it";
    driver->tapNode(three);
    EXPECT_EQ(layer->getChosenCards(), (std::vector<int>{3}));
}

TEST_F(CardTaps, ACardOverThirtyOneShakesAndSaysWhy)
{
    show(game(STAGE_PEGGING, {20, 19}, {30}, {10, 24, 5}));
    tap(20); // a seven on 25 would make 32
    CardSprite* seven = card(20);
    // The place is copied before the shake, so the test can tell that the card moved and that it
    // came back to exactly the same point.
    const Vec2 lying = seven->getPosition();
    driver->step(1);
    EXPECT_TRUE(seven->isShaking());
    EXPECT_NE(seven->getPositionX(), lying.x);
    engine::Label* note = layer->getRefusalNote();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->getString(), "Over 31");
    EXPECT_EQ(note->getOpacity(), 255);
    EXPECT_GT(note->getPositionY(), lying.y) << "above the card";
    // Two seconds are enough for both the shake and the note to end. The refusal leaves nothing
    // behind: the six can still be laid afterwards, and its move is the first one sent.
    driver->stepFor(2.0f);
    EXPECT_FALSE(seven->isShaking());
    EXPECT_EQ(seven->getPosition(), lying) << "back where it lay";
    EXPECT_EQ(note->getOpacity(), 0) << "read, then gone";
    tap(19); // a six makes 31
    expectMove(19, kMe, HAND_TABLE, true, true);
}

TEST_F(CardTaps, ThePlayerIsAskedToLayOnlyOnceTheOtherCardOnTheCountIsFaceUp)
{
    RFBGameStateClass before = game(STAGE_PEGGING, {19, 20}, {30, 24}, {10});
    before.setCurrentTurnPlayerId(kBot);
    show(before);
    settle();
    // The computer lays the jack of hearts: the count is 20 and the player is to lay.
    show(game(STAGE_PEGGING, {19, 20}, {30}, {10, 24}));
    // The six has the same place in both states, so it rests from the start and is allowed by the
    // rules, as 10 + 10 + 6 = 26. What holds back its glow and the taps is the jack still moving
    // and turning.
    CardSprite* six = card(19);
    driver->step(2);
    EXPECT_TRUE(six->isAtRest());
    EXPECT_TRUE(six->isHighLighted());
    EXPECT_FALSE(six->getHighlight()->isVisible()) << "the jack is still on its way";
    driver->tapNode(six);
    driver->stepFor(CardSprite::kMoveTime + 0.1f);
    EXPECT_FALSE(card(24)->isShowingFace()) << "arrived, turning";
    EXPECT_FALSE(six->getHighlight()->isVisible());
    driver->tapNode(six);
    driver->stepFor(2.0f * CardSprite::kTurnHalfTime);
    // A card that is laid gets its new target at once, so a target equal to the position shows
    // that both early taps were refused.
    EXPECT_EQ(six->getTargetPosition(), six->getPosition()) << "neither early tap laid it";
    EXPECT_TRUE(card(24)->isShowingFace());
    EXPECT_TRUE(six->getHighlight()->isVisible());
    driver->tapNode(six);
    expectMove(19, kMe, HAND_TABLE, true, true);
}

TEST_F(CardTaps, AWatcherAndABrokenStateSendNothing)
{
    RFBGameStateClass watched;
    watched.setGameStage(STAGE_PEGGING);
    watched.createNewHandWithId(30, true, false);
    watched.createNewHandWithId(31, true, false);
    watched.MoveCard(7, 30, false, true);
    watched.MoveCard(8, 31, false, true);
    // The manager has the id kMe and the turn is given to kMe, but neither hand is the player's.
    // Only the missing hand can keep these taps from becoming moves, and it has to do so in each
    // stage that takes taps.
    watched.setCurrentTurnPlayerId(kMe);
    for (GameStateStage stage : {STAGE_CUT, STAGE_DISCARD, STAGE_PEGGING}) {
        watched.setGameStage(stage);
        show(watched);
        tap(7);
        tap(8);
        tap(9);
    }
    // Here the player has an empty hand and card 9 lies in a hand the table does not know. A tap
    // on it must not be taken for one of the player's cards.
    RFBGameStateClass stranger = game(STAGE_PEGGING, {}, {14});
    RFBHandClass odd;
    odd.setHandId(999);
    odd.addCard(RfbCardClass(9));
    odd.addCard(RfbCardClass(0));
    stranger.addHand(odd);
    show(stranger);
    tap(9);
    expectNothingSentSoFar();
}

} // namespace
