/*
 * Fixes the numbering of cards, the way a hand keeps its count in step with its cards, and the
 * exact bytes both are turned into. A card takes 4 bytes; a hand takes a 15-byte header followed
 * by its cards. Parsing returns the number of bytes used, or -1 with the object left as it was.
 * The layout is checked against literal bytes as well as by round trips, since a round trip alone
 * would miss the same change made to both writer and reader.
 */
#include "model/RFBHandClass.h"
#include "util/Random.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

namespace {

// The buffer is far larger than these hands need, at 15 bytes plus 4 for each card, and is cut to
// the length that getInBuff reports.
std::vector<unsigned char> encode(const RFBHandClass& h)
{
    std::vector<char> buf(10000);
    int n = h.getInBuff(buf.data(), static_cast<int>(buf.size()));
    return {buf.begin(), buf.begin() + n};
}

RFBHandClass handOf(std::initializer_list<int> ids)
{
    RFBHandClass h;
    for (int id : ids)
        h.addCard(id);
    return h;
}

}

TEST(Card, RankValueAndSuitFromId)
{
    // The rank is the remainder of the id divided by 13, with 0 read as 13, and the suit goes up
    // after every 13 ids. Id 26 leaves 0, so it has rank 13 in suit 1, while 27 starts suit 2 at
    // rank 1. The value is the rank capped at 10.
    struct Case { int id, rank, value, suit; };
    const Case cases[] = {
        {1, 1, 1, 0}, {10, 10, 10, 0}, {11, 11, 10, 0}, {13, 13, 10, 0}, {14, 1, 1, 1},
        {26, 13, 10, 1}, {27, 1, 1, 2}, {40, 1, 1, 3}, {50, 11, 10, 3}, {52, 13, 10, 3},
    };
    for (const Case& c : cases) {
        RfbCardClass card(c.id);
        EXPECT_EQ(card.getRank(), c.rank) << c.id;
        EXPECT_EQ(card.getRank10(), c.value) << c.id;
        EXPECT_EQ(card.getSuit(), c.suit) << c.id;
        EXPECT_EQ(RfbCardClass::getRankFromId(c.id), c.rank);
        EXPECT_EQ(RfbCardClass::getRank10FromId(c.id), c.value);
        EXPECT_EQ(rank13(c.id), c.rank);
        EXPECT_EQ(rank10(c.id), c.value);
    }
    // Id 0 is what an empty hand gives for a card; its remainder is 0, so it reports rank 13 like
    // a real king.
    EXPECT_EQ(RfbCardClass(0).getRank(), 13);
}

TEST(Card, BuiltFromIdHasDefaults)
{
    RfbCardClass card(7);
    EXPECT_EQ(card.getColor(), RFB_CARD_COLOR_ODD);
    EXPECT_FALSE(card.getFaceUpPublic());
    EXPECT_TRUE(card.getFaceUpOwner());
    EXPECT_EQ(card.rank, 7);
    EXPECT_EQ(card.id, 7);
}

TEST(Card, RankIsWorkedOutFromIdNotFromTheField)
{
    RfbCardClass card(5);
    card.rank = 9;
    EXPECT_EQ(card.getRank(), 5);
}

TEST(Card, EncodesFourBytes)
{
    // The bytes are colour, rank, id and flags, where bit 0 is face up for the public and bit 1
    // for the owner. Card 40 with just the public flag gives 3, 1, 40, 0x01.
    struct Case { int id; rfbCardColor color; bool pub, own; unsigned char bytes[4]; };
    const Case cases[] = {
        {5, RFB_CARD_COLOR_ODD, false, true, {1, 5, 5, 0x02}},
        {52, RFB_CARD_COLOR_EVEN, true, true, {3, 13, 52, 0x03}},
        {40, RFB_CARD_COLOR_EVEN, true, false, {3, 1, 40, 0x01}},
        {26, RFB_CARD_COLOR_ODD, false, false, {1, 13, 26, 0x00}},
    };
    for (const Case& c : cases) {
        RfbCardClass card(c.id);
        card.setColor(c.color);
        card.setFaceUpPublic(c.pub);
        card.setFaceUpOwner(c.own);
        char buf[4];
        ASSERT_EQ(card.getInBuff(buf, 4), 4);
        EXPECT_EQ(std::memcmp(buf, c.bytes, 4), 0) << c.id;
        RfbCardClass back;
        ASSERT_EQ(back.parseFromBuff(buf, 4), 4);
        EXPECT_EQ(back, card);
    }
}

TEST(Card, ParseReadsBytesUnsignedAndIgnoresOtherFlagBits)
{
    // Read as signed, 0xC8 would be -56 instead of 200. 0xFE has every bit set but the lowest, so
    // the owner flag is on and the public one off. Parsing does not check ranges: these impossible
    // values are accepted as they are.
    unsigned char raw[4] = {0xFF, 0xF0, 0xC8, 0xFE};
    RfbCardClass card;
    ASSERT_EQ(card.parseFromBuff(reinterpret_cast<char*>(raw), 4), 4);
    EXPECT_EQ(card.color, 255);
    EXPECT_EQ(card.rank, 240);
    EXPECT_EQ(card.id, 200);
    EXPECT_FALSE(card.faceUpPublic);
    EXPECT_TRUE(card.faceUpOwner);
}

TEST(Card, ShortBufferIsRejectedAndCardUnchanged)
{
    char buf[4] = {3, 2, 2, 3};
    RfbCardClass card(9);
    RfbCardClass before = card;
    EXPECT_EQ(card.parseFromBuff(buf, 3), -1);
    EXPECT_EQ(card, before);
}

TEST(Card, RankComparator)
{
    EXPECT_TRUE(cardRankComparator(RfbCardClass(14), RfbCardClass(2)));
    // Cards 2 and 15 both have rank 2, and equal ranks must compare false, as std::sort requires
    // of a comparator.
    EXPECT_FALSE(cardRankComparator(RfbCardClass(2), RfbCardClass(15)));
    EXPECT_FALSE(cardRankComparator(RfbCardClass(13), RfbCardClass(1)));
}

TEST(Hand, NewHandDefaults)
{
    RFBHandClass h;
    EXPECT_EQ(h.count, 0);
    EXPECT_EQ(h.id, 0);
    EXPECT_FALSE(h.isPlayer);
    EXPECT_FALSE(h.isBot);
    EXPECT_TRUE(h.ok);
    EXPECT_EQ(h.textId, 0);
    EXPECT_EQ(h.score, 0);
    EXPECT_TRUE(h.cards.empty());
}

TEST(Hand, SumRankCountAndLookups)
{
    RFBHandClass h = handOf({5, 24});
    // Card 24 has rank 11 and counts 10, so with the five the sum is 15.
    EXPECT_EQ(h.getSum10(), 15);
    EXPECT_EQ(h.getNumOfCardsWithRank(11), 1);
    EXPECT_EQ(h.getNumOfCardsWithRank(5), 1);
    EXPECT_EQ(h.getNumOfCardsWithRank(4), 0);
    EXPECT_TRUE(h.isCardIdInHand(24));
    EXPECT_FALSE(h.isCardIdInHand(25));
    // The top card is the one added last.
    EXPECT_EQ(h.getTopCard().id, 24);
    ASSERT_NE(h.getCardByID(5), nullptr);
    EXPECT_EQ(h.getCardByID(6), nullptr);
    EXPECT_EQ(h.getNumCards(), 2);
}

TEST(Hand, CountFollowsEveryChange)
{
    RFBHandClass h = handOf({1, 2, 3});
    EXPECT_EQ(h.count, 3);
    h.addCard(RfbCardClass(4));
    EXPECT_EQ(h.count, 4);
    h.removeCard(2);
    EXPECT_EQ(h.count, 3);
    h.removeCard(99);
    EXPECT_EQ(h.count, 3);
    h.id = 5;
    h.score = 7;
    h.textId = 13;
    // Only the cards go; the id, score and text id belong to the hand and stay.
    h.clear();
    EXPECT_EQ(h.count, 0);
    EXPECT_TRUE(h.cards.empty());
    EXPECT_EQ(h.id, 5);
    EXPECT_EQ(h.score, 7);
    EXPECT_EQ(h.textId, 13);
}

TEST(Hand, RemoveTakesOnlyTheFirstOfTwins)
{
    RFBHandClass h;
    RfbCardClass a(8);
    a.faceUpPublic = true;
    h.addCard(a);
    h.addCard(9);
    h.addCard(8);
    h.removeCard(8);
    ASSERT_EQ(h.count, 2);
    EXPECT_EQ(h.cards[0].id, 9);
    EXPECT_EQ(h.cards[1].id, 8);
    // The first 8 was face up, so a face-down 8 here shows that the later twin is the one left.
    EXPECT_FALSE(h.cards[1].faceUpPublic);
}

TEST(Hand, AddCardKeepsFlagsButAddByIdMakesAFreshCard)
{
    RfbCardClass up(30);
    up.faceUpPublic = true;
    up.faceUpOwner = false;
    up.color = RFB_CARD_COLOR_EVEN;
    RFBHandClass h;
    h.addCard(up);
    EXPECT_EQ(h.cards[0], up);
    // Passing just the id loses the colour and flags of the original card; pass the card itself to
    // keep them.
    RfbCardClass fresh = h.addCard(up.id);
    EXPECT_FALSE(fresh.faceUpPublic);
    EXPECT_TRUE(fresh.faceUpOwner);
    EXPECT_EQ(fresh.color, RFB_CARD_COLOR_ODD);
    EXPECT_EQ(h.cards[1], fresh);
}

TEST(Hand, FaceUpSettersTouchTheFirstMatchOnly)
{
    RFBHandClass h = handOf({3, 4});
    h.setFaceUpForPublic(4, true);
    h.setFaceUpForOwner(4, false);
    // An id that is not in the hand is ignored.
    h.setFaceUpForPublic(77, true);
    EXPECT_FALSE(h.cards[0].faceUpPublic);
    EXPECT_TRUE(h.cards[0].faceUpOwner);
    EXPECT_TRUE(h.cards[1].faceUpPublic);
    EXPECT_FALSE(h.cards[1].faceUpOwner);
}

TEST(Hand, AnyCardComesFromTheHandAndEmptyGivesIdZero)
{
    EXPECT_EQ(RFBHandClass().getAnyCard().id, 0);
    Random::seed(7);
    RFBHandClass h = handOf({10, 20, 30, 40});
    std::set<int> seen;
    // With 200 picks from four cards, missing one of them is practically impossible, and the fixed
    // seed makes the picks repeatable.
    for (int i = 0; i < 200; ++i) {
        int id = h.getAnyCard().id;
        EXPECT_TRUE(h.isCardIdInHand(id));
        seen.insert(id);
    }
    // No reseeding from the clock: repeated picks in the same second differ.
    EXPECT_EQ(seen.size(), 4u);
}

TEST(Hand, EncodesByteByByte)
{
    RFBHandClass h;
    h.id = -9;
    h.textId = 13;
    // Two different bytes, so the expected 0x34, 0x12 shows that the low byte goes first. The
    // negative id likewise shows four-byte two's complement.
    h.score = 0x1234;
    h.isPlayer = true;
    h.isBot = false;
    h.ok = true;
    h.addCard(1);
    RfbCardClass c(27);
    c.color = RFB_CARD_COLOR_EVEN;
    c.faceUpPublic = true;
    h.addCard(c);
    h.addCard(52);
    const std::vector<unsigned char> expected = {
        3, 0, 0, 0,           // count
        0xF7, 0xFF, 0xFF, 0xFF, // id -9
        13, 0,                // textId
        0x34, 0x12,           // score
        1, 0, 1,              // isPlayer, isBot, ok
        1, 1, 1, 0x02,
        3, 1, 27, 0x03,
        1, 13, 52, 0x02,
    };
    EXPECT_EQ(encode(h), expected);
    // The header is 4 + 4 + 2 + 2 + 3 = 15 bytes, and three cards add 12.
    EXPECT_EQ(expected.size(), 27u);
}

TEST(Hand, RoundTripKeepsEveryField)
{
    RFBHandClass h = handOf({12, 25, 38});
    h.id = 66012;
    h.isPlayer = true;
    h.isBot = true;
    h.ok = false;
    h.textId = 14;
    h.score = 121;
    h.cards[1].faceUpPublic = true;
    std::vector<unsigned char> bytes = encode(h);
    RFBHandClass back;
    ASSERT_EQ(back.parseFromBuff(reinterpret_cast<char*>(bytes.data()), static_cast<int>(bytes.size())), 27);
    EXPECT_EQ(back, h);
}

TEST(Hand, WideScoreAndTextKeepLow16Bits)
{
    RFBHandClass h;
    // The score has two bytes on the wire, so 70000 comes back as 70000 - 65536 = 4464. The text
    // id is read unsigned, so -1 returns as 65535.
    h.score = 70000;
    h.textId = -1;
    std::vector<unsigned char> bytes = encode(h);
    RFBHandClass back;
    back.parseFromBuff(reinterpret_cast<char*>(bytes.data()), static_cast<int>(bytes.size()));
    EXPECT_EQ(back.score, 70000 & 0xFFFF);
    EXPECT_EQ(back.textId, 0xFFFF);
}

TEST(Hand, ParseOfEmptyOrNegativeCountConsumesHeaderOnly)
{
    for (int declared : {0, -1, -100000}) {
        // There is room for one card after the header, so a result of 15 shows that the card bytes
        // were not consumed.
        unsigned char raw[19] = {};
        std::memcpy(raw, &declared, 4);
        // Byte 12 is isPlayer, where any value but 0 should read as true; byte 14, ok, stays 0 and
        // must replace the default of true.
        raw[12] = 7;
        RFBHandClass h = handOf({1, 2});
        ASSERT_EQ(h.parseFromBuff(reinterpret_cast<char*>(raw), 19), 15) << declared;
        EXPECT_EQ(h.count, 0);
        EXPECT_TRUE(h.cards.empty());
        EXPECT_TRUE(h.isPlayer);
        EXPECT_FALSE(h.ok);
    }
}

TEST(Hand, RecordRunningPastLenIsRejectedAndHandUnchanged)
{
    RFBHandClass src = handOf({1, 2, 3});
    std::vector<unsigned char> bytes = encode(src);
    RFBHandClass target = handOf({44});
    target.id = 3;
    target.score = 9;
    const RFBHandClass before = target;
    // 0, 1 and 14 cut the header, 15 leaves it whole without cards, and 26 is one byte short of
    // the full 27.
    for (int len : {0, 1, 14, 15, 26}) {
        EXPECT_EQ(target.parseFromBuff(reinterpret_cast<char*>(bytes.data()), len), -1) << len;
        EXPECT_EQ(target, before);
    }
    // The count is 2147483647. Worked out in 32 bits, 15 + 4 * count would wrap to 11, which seems
    // to fit in 15 bytes, so the length check must not overflow.
    unsigned char huge[15] = {0xFF, 0xFF, 0xFF, 0x7F};
    EXPECT_EQ(target.parseFromBuff(reinterpret_cast<char*>(huge), 15), -1);
    EXPECT_EQ(target, before);
}

TEST(Hand, ParseAcceptsExtraBytesAndReadsOnlyItsOwn)
{
    RFBHandClass src = handOf({1});
    std::vector<unsigned char> bytes = encode(src);
    bytes.resize(40, 0xAB);
    RFBHandClass back;
    // 15 + 4 bytes for one card: the result tells a caller where the next record in the same
    // buffer starts.
    EXPECT_EQ(back.parseFromBuff(reinterpret_cast<char*>(bytes.data()), 40), 19);
    EXPECT_EQ(back, src);
}
