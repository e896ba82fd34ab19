/*
 * Checks that a seed fixes a card deal and that a game tells the seed at the right moment. The
 * first tests hold DealShuffle against the vectors in the protocol document, then look at its
 * decks, its hex and its evenness. The CheckableDeal tests feed in known seeds from seedOf and let
 * a DealReplay of the same seed say which card must lie on top, going through beginGame, noteCuts
 * after each cut, and redeal.
 */
#include "ShufflePositions.h"

#include "model/CheckableDeal.h"
#include "model/DealReplay.h"
#include "model/DealShuffle.h"
#include "model/HandIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Vector {
    std::string seed;
    std::string commitment;
    std::vector<int> dealt;
    std::vector<int> cut;
};

// Reads ids parted by white space and stops at the first thing that is not a number: "28 6 x 9"
// gives 28 and 6, and a comma ends the list too.
std::vector<int> numbers(const std::string& text)
{
    std::vector<int> out;
    std::istringstream in(text);
    for (int n; in >> n;) {
        out.push_back(n);
    }
    return out;
}

std::string unquoted(std::string cell)
{
    cell.erase(std::remove_if(cell.begin(), cell.end(), [](char c) { return c == '`' || c == ' '; }), cell.end());
    return cell;
}

// The rows of the test-vector table in the "Checkable deals" section of docs/protocol.md.
std::vector<Vector> documentedVectors()
{
    std::ifstream doc(CRIB_PROTOCOL_DOC);
    EXPECT_TRUE(doc.good()) << CRIB_PROTOCOL_DOC;
    std::vector<Vector> vectors;
    bool inSection = false;
    for (std::string line; std::getline(doc, line);) {
        // A "#### " heading matches neither prefix, so rows below one still belong to the section.
        if (line.rfind("### ", 0) == 0 || line.rfind("## ", 0) == 0) {
            inSection = line == "### Checkable deals";
            continue;
        }
        if (!inSection || line.rfind("| `", 0) != 0) {
            continue;
        }
        std::vector<std::string> cells;
        // With the leading bar left on, cells[0] would be empty and each column one off. The bar
        // that ends a row adds no cell, as getline finds nothing after it.
        std::istringstream row(line.substr(1));
        for (std::string cell; std::getline(row, cell, '|');) {
            cells.push_back(cell);
        }
        if (cells.size() >= 4) {
            vectors.push_back({unquoted(cells[0]), unquoted(cells[1]), numbers(cells[2]), numbers(cells[3])});
        }
    }
    return vectors;
}

// A repeatable seed for the number n. The first eight bytes take n, lowest byte first (300 gives
// 44, 1, then zeros), and the commitment of that becomes the seed.
DealShuffle::Seed seedOf(std::uint64_t n)
{
    DealShuffle::Seed seed{};
    for (std::size_t i = 0; i < 8; ++i) {
        seed[i] = static_cast<unsigned char>(n >> (8 * i));
    }
    // Spread over all 32 bytes, so that nearby numbers make unrelated seeds.
    const DealShuffle::Commitment spread = DealShuffle::commitment(seed);
    std::copy(spread.begin(), spread.end(), seed.begin());
    return seed;
}

} // namespace

TEST(DealShuffle, TheDocumentedTestVectorsAreWhatTheShuffleMakes)
{
    const std::vector<Vector> vectors = documentedVectors();
    // An empty table would let the loop below pass without comparing a thing.
    ASSERT_GE(vectors.size(), 3u) << "the test-vector table of docs/protocol.md";
    for (const Vector& v : vectors) {
        SCOPED_TRACE(v.seed);
        const std::optional<DealShuffle::Seed> seed = DealShuffle::fromHex(v.seed);
        ASSERT_TRUE(seed);
        EXPECT_EQ(DealShuffle::hex(DealShuffle::commitment(*seed)), v.commitment);
        const DealShuffle::Deck dealt = DealShuffle::deck(*seed, DealShuffle::Use::Deal);
        const DealShuffle::Deck cut = DealShuffle::deck(*seed, DealShuffle::Use::Cut);
        EXPECT_EQ(std::vector<int>(dealt.begin(), dealt.end()), v.dealt);
        EXPECT_EQ(std::vector<int>(cut.begin(), cut.end()), v.cut);
    }
}

TEST(DealShuffle, EveryDeckHoldsEachCardOnceAndSeedsMakeDifferentDecks)
{
    // All zeros, which no deck of ids 1 to 52 can equal, so the first round's comparison holds.
    // Later rounds compare neighbours, not all pairs.
    DealShuffle::Deck previous{};
    for (std::uint64_t n = 0; n < 200; ++n) {
        const DealShuffle::Deck deck = DealShuffle::deck(seedOf(n));
        std::vector<int> sorted(deck.begin(), deck.end());
        std::sort(sorted.begin(), sorted.end());
        std::vector<int> all(52);
        std::iota(all.begin(), all.end(), 1);
        ASSERT_EQ(sorted, all) << n;
        EXPECT_NE(deck, previous) << n;
        EXPECT_NE(deck, DealShuffle::deck(seedOf(n), DealShuffle::Use::Cut)) << "the two streams of one seed";
        previous = deck;
    }
    EXPECT_NE(DealShuffle::freshSeed(), DealShuffle::freshSeed());
}

TEST(DealShuffle, HexReadsBackWhatItWritesAndRefusesAnythingButSixtyFourDigits)
{
    const DealShuffle::Seed seed = seedOf(7);
    EXPECT_EQ(DealShuffle::fromHex(DealShuffle::hex(seed)), seed);
    std::string upper = DealShuffle::hex(seed);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return static_cast<char>(std::toupper(c)); });
    EXPECT_EQ(DealShuffle::fromHex(upper), seed);
    // The last two have the right length, 64, so they must fail on a character: a letter past f,
    // and a space in front.
    for (const std::string& bad : {std::string(), std::string(63, 'a'), std::string(65, 'a'), std::string(63, 'a') + "g",
                                  " " + std::string(63, 'a')}) {
        EXPECT_FALSE(DealShuffle::fromHex(bad)) << bad;
    }
}

// The bench shuffles a million decks from fresh seeds (bench/shuffle); this smaller, repeatable
// run keeps the test suite quick.
TEST(DealShuffle, EveryCardIsAsLikelyAtEveryPlace)
{
    ShufflePositions positions;
    // Fixed seeds give the same figures on each run, so the bounds below cannot fail now and then
    // by chance. An even shuffle puts a card at each place about 40000 / 52 = 769 times.
    for (std::uint64_t n = 0; n < 40000; ++n) {
        positions.add(DealShuffle::deck(seedOf(n), n % 2 == 0 ? DealShuffle::Use::Deal : DealShuffle::Use::Cut));
    }
    const ShufflePositions::Figure whole = positions.whole();
    EXPECT_GT(whole.pValue, 0.001) << "chi-square " << whole.statistic;
    // Looser than the bound above because 52 figures are tested: at 0.001 a fair shuffle would
    // miss at least one for about 5 in 100 choices of seeds.
    for (int id = 1; id <= 52; ++id) {
        EXPECT_GT(positions.card(id).pValue, 1e-4) << "card " << id;
    }
    // The test can tell a biased shuffle: decks that keep the card of place 0 one time in ten.
    ShufflePositions biased;
    for (std::uint64_t n = 0; n < 40000; ++n) {
        DealShuffle::Deck deck = DealShuffle::deck(seedOf(n));
        if (n % 10 == 0) {
            // Swapping keeps the deck whole. Card 1 now starts about 4000 + 36000 / 52 = 4692
            // decks instead of 769.
            std::swap(*std::find(deck.begin(), deck.end(), 1), deck[0]);
        }
        biased.add(deck);
    }
    EXPECT_LT(biased.whole().pValue, 1e-6);
}

TEST(DealReplay, TheDealTheStartCardAndTheCutsFollowFromTheSeed)
{
    // The second documented vector, and the example beside the table.
    const DealReplay replay(*DealShuffle::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"));
    EXPECT_EQ(replay.dealtTo(0), (std::array<int, 6>{28, 6, 18, 13, 14, 7}));
    EXPECT_EQ(replay.dealtTo(1), (std::array<int, 6>{45, 12, 8, 49, 44, 31}));
    EXPECT_EQ(replay.starter(), 37);
    struct Case {
        std::vector<int> places;
        std::optional<std::vector<int>> cards;
    };
    // Each place counts among the cards still left, so the second 10 is another card. After one
    // cut the places run from 0 to 50: {0, 50} takes the last card, while {51, 51} fails on its
    // second cut. No cuts give an empty list, not nullopt.
    const Case cases[] = {
        {{}, std::vector<int>{}},
        {{10, 10}, std::vector<int>{49, 23}},
        {{0, 50}, std::vector<int>{20, 1}},
        {{51, 51}, std::nullopt},
        {{-1}, std::nullopt},
        {{52}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(replay.cutCards(c.places), c.cards);
    }
}

TEST(CheckableDeal, EachDealIsCommittedBeforeItsDeckIsLaidAndItsSeedToldOnceWhenItIsOver)
{
    std::uint64_t next = 100;
    CheckableDeal deal;
    deal.setSeedSource([&next] { return seedOf(next++); });
    RFBGameStateClass game;
    game.createNewHandWithId(4, true, false);
    game.createNewHandWithId(66001, true, true);
    game.setGameStage(STAGE_NEW_GAME);

    deal.beginGame(game);
    std::vector<CheckableDeal::News> news = deal.takeNews(game);
    ASSERT_EQ(news.size(), 1u);
    EXPECT_EQ(news[0].kind, CheckableDeal::News::Kind::Commitment);
    EXPECT_EQ(news[0].dealNumber, 1);
    EXPECT_EQ(news[0].bytes, DealShuffle::commitment(seedOf(100)));
    // The cut deck lies with its place 0 on top, as the table pile will list it.
    const DealReplay first(seedOf(100));
    EXPECT_EQ(game.getHandByID(HAND_DECK)->getTopCard().id, first.cutDeck()[0]);

    // Both seats cut: the computer at place 5, then the person at place 0 of the 51 left.
    game.MoveCard(first.cutDeck()[5], 66001, true, true);
    // noteCuts is given the game and not the card, so it is called after each single move. Place 5
    // is gone by the second cut, but place 0 lies before it and keeps its number.
    deal.noteCuts(game);
    game.MoveCard(first.cutDeck()[0], 4, true, true);
    deal.noteCuts(game);
    // With the cuts made, this redeal stays in deal 1: it lays the other deck of the same seed and
    // takes no new seed. The redeal after it closes the deal.
    deal.redeal(game);
    EXPECT_TRUE(deal.takeNews(game).empty()) << "the cut for the deal is part of the deal";
    EXPECT_EQ(game.getHandByID(HAND_DECK)->getTopCard().id, first.dealDeck()[0]);

    // The show of the crib ends: the seed of deal 1, with its cuts, then deal 2's commitment.
    deal.redeal(game);
    news = deal.takeNews(game);
    ASSERT_EQ(news.size(), 2u);
    EXPECT_EQ(news[0].kind, CheckableDeal::News::Kind::Seed);
    EXPECT_EQ(news[0].dealNumber, 1);
    EXPECT_EQ(news[0].bytes, seedOf(100));
    ASSERT_EQ(news[0].cuts.size(), 2u);
    EXPECT_EQ(news[0].cuts[0].seatId, 66001);
    EXPECT_EQ(news[0].cuts[0].place, 5);
    EXPECT_EQ(news[0].cuts[1].seatId, 4);
    EXPECT_EQ(news[0].cuts[1].place, 0);
    EXPECT_EQ(first.cutCards({5, 0}), (std::vector<int>{first.cutDeck()[5], first.cutDeck()[0]}));
    EXPECT_EQ(news[1].kind, CheckableDeal::News::Kind::Commitment);
    EXPECT_EQ(news[1].dealNumber, 2);
    EXPECT_EQ(game.getHandByID(HAND_DECK)->getTopCard().id, DealReplay(seedOf(101)).dealDeck()[0]);

    // The game ends during deal 2: its seed, without cuts, once.
    game.setGameStage(STAGE_GAME_OVER_PENDING);
    // No redeal comes before this: takeNews reads the stage from the game and gives out the seed
    // by itself.
    news = deal.takeNews(game);
    ASSERT_EQ(news.size(), 1u);
    EXPECT_EQ(news[0].kind, CheckableDeal::News::Kind::Seed);
    EXPECT_EQ(news[0].dealNumber, 2);
    EXPECT_TRUE(news[0].cuts.empty());
    EXPECT_TRUE(deal.takeNews(game).empty());
    EXPECT_TRUE(deal.revealed());
}

TEST(CheckableDeal, AStoredRecordGoesOnWhereItLeftOff)
{
    std::uint64_t next = 300;
    CheckableDeal deal;
    deal.setSeedSource([&next] { return seedOf(next++); });
    RFBGameStateClass game;
    game.createNewHandWithId(4, true, false);
    deal.beginGame(game);
    game.MoveCard(DealReplay(seedOf(300)).cutDeck()[7], 4, true, true);
    deal.noteCuts(game);

    // Through the bytes a room's snapshot keeps.
    const std::vector<unsigned char> bytes = CheckableDeal::encode(deal.stored());
    const std::optional<CheckableDeal::Stored> stored = CheckableDeal::decode(bytes);
    ASSERT_TRUE(stored.has_value());
    // Each shorter length, from no bytes up to one missing, must be refused, and below so must one
    // byte more: decode insists on the exact length.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        EXPECT_FALSE(CheckableDeal::decode(std::vector<unsigned char>(bytes.begin(), bytes.begin() + static_cast<long>(cut))))
            << "cut short at " << cut;
    }
    std::vector<unsigned char> longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(CheckableDeal::decode(longer));
    std::vector<unsigned char> otherVersion = bytes;
    // The first byte is the version. If encode came to write 2 here, this copy would equal the
    // original and be accepted, so the number must differ from the current one.
    otherVersion[0] = 2;
    EXPECT_FALSE(CheckableDeal::decode(otherVersion));

    CheckableDeal again;
    // Shares next with the first object: 300 is spent, so deal 2 gets seedOf(301).
    again.setSeedSource([&next] { return seedOf(next++); });
    again.restore(*stored);
    EXPECT_EQ(again.number(), 1);
    EXPECT_EQ(again.commitment(), DealShuffle::commitment(seedOf(300)));
    // The first object's news was not taken in this test, yet the restored one has none: a
    // commitment still waiting does not pass through the record.
    EXPECT_TRUE(again.takeNews(game).empty()) << "told before it was stored";
    // The cut goes on in the same spread deck, and the deal after it is the same deal's.
    again.redeal(game);
    EXPECT_EQ(game.getHandByID(HAND_DECK)->getTopCard().id, DealReplay(seedOf(300)).dealDeck()[0]);
    again.redeal(game);
    const std::vector<CheckableDeal::News> news = again.takeNews(game);
    ASSERT_EQ(news.size(), 2u);
    EXPECT_EQ(news[0].bytes, seedOf(300));
    ASSERT_EQ(news[0].cuts.size(), 1u);
    EXPECT_EQ(news[0].cuts[0].place, 7);
    EXPECT_EQ(news[1].dealNumber, 2);
}
