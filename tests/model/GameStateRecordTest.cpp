/*
 * Tests the game record: its piles and seats, the moves between them, and its form as bytes. Most
 * tests start from a new record or from midGame, change it, and compare the result with a copy
 * through expectSameRecord. The byte tests send a record through encode and read it back with
 * parseFromBuff. The random generator and the log level are shared by the whole process, so the
 * tests that use them seed or restore them themselves.
 */
#include "model/RFBGameStateClass.h"
#include "util/ServerLog.h"
#include "util/Random.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

namespace {

// The buffer is larger than the records built here and is cut to the length getInBuff returns, so
// the size of the result is the encoded size that tests can check.
std::vector<char> encode(const RFBGameStateClass& s)
{
    std::vector<char> buf(10000);
    int n = s.getInBuff(buf.data(), static_cast<int>(buf.size()));
    buf.resize(static_cast<size_t>(n));
    return buf;
}

// Leaves out lastThrowerId, which a parse does not set; tests that care about it check it on their
// own. The stored counts are compared besides the vectors because the record keeps both, and they
// could drift apart.
void expectSameRecord(const RFBGameStateClass& a, const RFBGameStateClass& b)
{
    EXPECT_EQ(a.numHands, b.numHands);
    EXPECT_EQ(a.numOldHands, b.numOldHands);
    EXPECT_EQ(a.numScoreHands, b.numScoreHands);
    EXPECT_EQ(a.stage, b.stage);
    EXPECT_EQ(a.currentTurnPlayerId, b.currentTurnPlayerId);
    EXPECT_EQ(a.cribberId, b.cribberId);
    EXPECT_EQ(a.hands, b.hands);
    EXPECT_EQ(a.oldHands, b.oldHands);
    EXPECT_EQ(a.scoreHands, b.scoreHands);
}

// A record in mid-game: two seats, saved hands and a score line.
RFBGameStateClass midGame()
{
    RFBGameStateClass s;
    s.createNewHandWithId(7, true, false);
    s.createNewHandWithId(66003, true, true);
    for (int i = 0; i < 6; ++i) {
        // The top card is looked up again for each move, as the move before has taken the last one
        // away. After six rounds the deck holds 52 - 12 = 40 cards.
        s.MoveCard(s.getHandByID(HAND_DECK)->getTopCard().id, HAND_DECK, 7, false, true);
        s.MoveCard(s.getHandByID(HAND_DECK)->getTopCard().id, HAND_DECK, 66003, false, true);
    }
    s.getHandByID(7)->score = 33;
    // Saving has to follow the deal, so that the saved hands hold six cards each.
    s.savePlayerHands();
    RFBHandClass line;
    line.id = 7;
    line.textId = 1;
    line.score = 2;
    line.addCard(5);
    line.addCard(23);
    s.addScoreHand(line);
    s.setGameStage(STAGE_SHOW_HAND);
    s.setCribberId_(66003);
    s.setCurrentTurnPlayerId(7);
    return s;
}

}

TEST(GameState, NewRecordHasDeckAndThreeEmptyPiles)
{
    RFBGameStateClass s;
    ASSERT_EQ(s.numHands, 4);
    ASSERT_EQ(s.hands.size(), 4u);
    EXPECT_EQ(s.hands[0].id, HAND_DECK);
    EXPECT_EQ(s.hands[1].id, HAND_CRIB);
    EXPECT_EQ(s.hands[2].id, HAND_TABLE);
    EXPECT_EQ(s.hands[3].id, HAND_WASTE);
    EXPECT_EQ(s.numOldHands, 0);
    EXPECT_EQ(s.numScoreHands, 0);
    EXPECT_EQ(s.stage, STAGE_NEW_GAME);
    EXPECT_EQ(s.currentTurnPlayerId, -1);
    EXPECT_EQ(s.cribberId, -1);
    EXPECT_EQ(s.lastThrowerId, -1);
    // Collecting the ids in a set shows that the deck has 52 different cards, which the count
    // alone would not.
    std::set<int> ids;
    for (const RfbCardClass& c : s.hands[0].cards) {
        ids.insert(c.id);
        EXPECT_EQ(c.color, c.id % 2 ? RFB_CARD_COLOR_ODD : RFB_CARD_COLOR_EVEN);
        EXPECT_FALSE(c.faceUpPublic);
        EXPECT_FALSE(c.faceUpOwner);
    }
    EXPECT_EQ(ids.size(), 52u);
    EXPECT_EQ(s.hands[0].count, 52);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(s.hands[static_cast<size_t>(i)].count, 0);
}

TEST(GameState, ShuffleDrawsFromTheGeneratorWithoutReseeding)
{
    // Seeded once for two shuffles: if the shuffle reseeded itself with a fixed value, both decks
    // would come out the same.
    Random::seed(42);
    RFBHandClass a, b;
    RFBGameStateClass::initializeHandWithFullDeck(&a, true);
    RFBGameStateClass::initializeHandWithFullDeck(&b, true);
    EXPECT_NE(a.cards, b.cards);

    // Same seed, same draws: the described draw-take-remainder-remove order.
    Random::seed(42);
    std::vector<int> ordered;
    for (int id = 1; id <= 52; ++id)
        ordered.push_back(id);
    std::vector<int> expected;
    for (long n = 52; n >= 1; --n) {
        // Each draw is reduced by the number of cards left. A first draw of 100 gives 100 % 52 =
        // 48, which takes id 49 from the ordered list; the next draw is then taken modulo 51. The
        // last card still uses up a draw.
        auto i = static_cast<size_t>(Random::next() % n);
        expected.push_back(ordered[i]);
        ordered.erase(ordered.begin() + static_cast<long>(i));
    }
    Random::seed(42);
    RFBHandClass c;
    // A card that is in the hand beforehand must be gone afterwards, so filling a hand replaces
    // its contents; otherwise the count would be 53.
    c.addCard(99);
    RFBGameStateClass::initializeHandWithFullDeck(&c, true);
    ASSERT_EQ(c.count, 52);
    for (size_t i = 0; i < 52; ++i)
        EXPECT_EQ(c.cards[i].id, expected[i]);
}

TEST(GameState, NewRecordEncodesTo291BytesAndDecodesBack)
{
    RFBGameStateClass s;
    std::vector<char> bytes = encode(s);
    // The size is a 23-byte header, the deck with 15 + 52 * 4 = 223 bytes, and three empty piles
    // of 15 bytes each: 23 + 223 + 45 = 291.
    ASSERT_EQ(bytes.size(), 291u);
    const auto* u = reinterpret_cast<const unsigned char*>(bytes.data());
    // Integers are stored with the low byte first, so 12, 1 reads as 12 + 256 = 268, the 291 bytes
    // less this header.
    const unsigned char header[23] = {
        13, 0, 0, 0,
        12, 1, 0, 0,           // 268
        0xFF, 0xFF, 0xFF, 0xFF, // turn -1
        0xFF, 0xFF, 0xFF, 0xFF, // cribber -1
        4, 0, 0, 0, 0, 0,
        2,
    };
    EXPECT_EQ(std::memcmp(u, header, 23), 0);
    // The deck's header, then its first card.
    EXPECT_EQ(u[23], 52);
    EXPECT_EQ(u[27], 0xF6); // -10
    // The deck starts at byte 23 and its own header takes 15 bytes, so the first card begins at
    // 38, with its id two bytes further on.
    EXPECT_EQ(u[38], s.hands[0].cards[0].color);
    EXPECT_EQ(u[40], s.hands[0].cards[0].id);
    EXPECT_EQ(u[41], 0);
    // The crib's header follows the deck's 223 bytes.
    EXPECT_EQ(u[23 + 223 + 4], 0xF8);

    RFBGameStateClass back;
    // Emptied so that the hands compared below must come from the bytes and not from the
    // constructor.
    back.hands.clear();
    ASSERT_EQ(back.parseFromBuff(bytes.data(), static_cast<int>(bytes.size())), 291);
    expectSameRecord(back, s);
}

TEST(GameState, MidGameRoundTripAndLastThrowerIsKept)
{
    RFBGameStateClass s = midGame();
    s.lastThrowerId = 7;
    std::vector<char> bytes = encode(s);
    // In order: the header, the deck less twelve cards of 4 bytes, three empty piles, two seats
    // and two saved hands of six cards, and the score line with two cards. That makes 422 bytes.
    EXPECT_EQ(bytes.size(), 23u + 223 - 48 + 15 * 3 + 2 * (15 + 24) + 2 * (15 + 24) + 15 + 8);
    RFBGameStateClass back;
    // The two records get different values, so the check at the end can tell a field left alone
    // from one that was copied.
    back.lastThrowerId = 66003;
    ASSERT_EQ(back.parseFromBuff(bytes.data(), static_cast<int>(bytes.size())), static_cast<int>(bytes.size()));
    expectSameRecord(back, s);
    EXPECT_EQ(back.lastThrowerId, 66003);
}

TEST(GameState, ParseIgnoresTheFramingBytes)
{
    RFBGameStateClass s = midGame();
    std::vector<char> bytes = encode(s);
    // Overwrites the first two integers, the length among them. The parse must still succeed, so
    // it has to go by the length passed in and not by the one in the record.
    std::memset(bytes.data(), 0x5A, 8);
    RFBGameStateClass back;
    ASSERT_GT(back.parseFromBuff(bytes.data(), static_cast<int>(bytes.size())), 0);
    expectSameRecord(back, s);
}

TEST(GameState, TruncatedRecordIsRejectedAndRecordUnchanged)
{
    RFBGameStateClass src = midGame();
    std::vector<char> bytes = encode(src);
    RFBGameStateClass target;
    target.lastThrowerId = 4;
    const RFBGameStateClass before = target;
    const int full = static_cast<int>(bytes.size());
    // The cuts fall at different depths: nothing at all, one byte short of the header, the header
    // alone, inside the deck's own header (24 and 37), among its cards, and near the end of the
    // record.
    for (int len : {0, 22, 23, 24, 37, 100, full - 9, full - 1}) {
        EXPECT_EQ(target.parseFromBuff(bytes.data(), len), -1) << len;
        // A failed parse must be all or nothing. Writing fields into the record while still
        // reading would leave it half changed in the longer cuts.
        expectSameRecord(target, before);
        EXPECT_EQ(target.lastThrowerId, 4);
    }
    // Counts in the header that claim more hands than there are bytes.
    std::vector<char> lying = encode(RFBGameStateClass());
    // Raises a count in the header by one while the bytes still end after the four piles, so the
    // parse runs out of input although the record itself is not cut.
    lying[20] = 1;
    EXPECT_EQ(target.parseFromBuff(lying.data(), static_cast<int>(lying.size())), -1);
    expectSameRecord(target, before);
}

TEST(GameState, MoveCardBetweenHands)
{
    RFBGameStateClass s;
    s.createNewHandWithId(7, true, false);
    int top = s.getHandByID(HAND_DECK)->getTopCard().id;
    // This form takes no source and finds the holder itself; the one with five arguments, used
    // below, names the source. The last two flags are face up for the public and face up for the
    // owner.
    s.MoveCard(top, 7, true, false);
    EXPECT_EQ(s.getHandByID(HAND_DECK)->count, 51);
    EXPECT_EQ(s.getHandIdHavingCard(top), 7);
    const RfbCardClass& moved = s.getHandByID(7)->cards.back();
    EXPECT_TRUE(moved.faceUpPublic);
    EXPECT_FALSE(moved.faceUpOwner);
    EXPECT_EQ(moved.color, RFB_CARD_COLOR_ODD);

    s.MoveCard(top, 7, HAND_TABLE, false, true);
    EXPECT_EQ(s.getHandByID(7)->count, 0);
    EXPECT_EQ(s.getHandIdHavingCard(top), HAND_TABLE);
    // An answer of 0 means that no hand holds the card.
    EXPECT_EQ(s.getHandIdHavingCard(0), 0);
}

TEST(GameState, MovesThatCannotHappenChangeNothing)
{
    RFBGameStateClass s;
    s.createNewHandWithId(7, true, false);
    // A hand with id 0 exists on purpose. Since 0 is also the answer for a card nobody holds, a
    // move of a missing card could otherwise mistake this hand for its source.
    s.createNewHandWithId(0, true, false);
    int top = s.getHandByID(HAND_DECK)->getTopCard().id;
    // The card leaves the deck first, so that the deck is a real hand but the wrong source in the
    // first case below.
    s.MoveCard(top, HAND_DECK, 7, false, true);
    const RFBGameStateClass before = s;
    struct Case { int card, from, to; };
    const Case fiveArg[] = {
        {top, HAND_DECK, HAND_TABLE},    // the named source does not hold it
        {top, 12345, HAND_TABLE},        // no such source
        {top, 7, 12345},                 // no such destination
        {0, 0, 7},                       // no card 0 anywhere
    };
    for (const Case& c : fiveArg)
        s.MoveCard(c.card, c.from, c.to, true, true);
    s.MoveCard(0, 7, true, true);        // no hand holds it, though a hand has id 0
    s.MoveCard(60, HAND_TABLE, true, true);
    s.MoveCard(top, 12345, true, true);
    expectSameRecord(s, before);
}

TEST(GameState, SavedHandsAreCopies)
{
    RFBGameStateClass s = midGame();
    ASSERT_EQ(s.numOldHands, 2);
    EXPECT_EQ(s.oldHands[0].id, 7);
    EXPECT_EQ(s.oldHands[1].id, 66003);
    const RFBHandClass saved = s.oldHands[0];
    // Changes the live hand after saving. If the saved hand shared its cards with the live one, it
    // would now be empty.
    s.getHandByID(7)->clear();
    s.getHandByID(7)->score = 99;
    EXPECT_EQ(s.oldHands[0], saved);
    EXPECT_EQ(s.oldHands[0].count, 6);
}

TEST(GameState, LookupsAndFlags)
{
    RFBGameStateClass s = midGame();
    RFBHandClass* seat = s.getHandByID(7);
    ASSERT_NE(seat, nullptr);
    EXPECT_TRUE(seat->isPlayer);
    EXPECT_EQ(seat->score, 33);
    EXPECT_EQ(s.getHandByID(424242), nullptr);

    s.setOkForAll(false);
    for (const RFBHandClass& h : s.hands)
        EXPECT_FALSE(h.ok);
    s.setOkForHand(7, true);
    // An unknown id must be passed over without touching the other hands.
    s.setOkForHand(424242, true);
    EXPECT_TRUE(s.getHandByID(7)->ok);
    EXPECT_FALSE(s.getHandByID(66003)->ok);

    s.setStatusGameOver();
    // Only the seats get the game-over text; the deck and the other piles keep 0.
    for (const RFBHandClass& h : s.hands)
        EXPECT_EQ(h.textId, h.isPlayer ? 14 : 0);

    s.clearScoreHands();
    EXPECT_EQ(s.numScoreHands, 0);
    EXPECT_TRUE(s.scoreHands.empty());
}

TEST(GameState, DebugPrintListsHandIdsAtTheDebugLevelOnly)
{
    RFBGameStateClass s;
    s.createNewHandWithId(7, true, false);
    // The level is kept and put back at the end, because it would otherwise carry over into tests
    // that run later in the same process.
    const int level = ServerLog::getLogLevel();
    ServerLog::setLogLevel(LOGLEVEL_DEBUG);
    testing::internal::CaptureStdout();
    s.debugPrint();
    // The ids come in the order of the hands vector: deck, crib, table and waste, then the seat
    // that was added.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "hand id:-10\nhand id:-8\nhand id:-9\nhand id:-7\nhand id:7\n");
    ServerLog::setLogLevel(LOGLEVEL_INFO);
    testing::internal::CaptureStdout();
    s.debugPrint();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ServerLog::setLogLevel(level);
}
