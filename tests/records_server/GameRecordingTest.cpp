/*
 * Plays whole games through a Lobby without any network and checks what it hands to its record
 * keeper. Clients are admitted and their messages passed in by direct calls; then the manual clock
 * is moved a second at a time, so the turn limits run out and the computer plays for everyone.
 * KeptByHand collects the starts, deals and ends in memory. The tests compare these with values
 * worked out a second way: scores counted again, cards dealt again from the seed, and a round trip
 * through a RecordStore file.
 */
#include "model/DealReplay.h"
#include "model/RfbCardClass.h"
#include "model/ScoreCalculator.h"
#include "server/Lobby.h"
#include "server/RecordStore.h"
#include "server/ServerMetrics.h"
#include "util/Clock.h"
#include "util/Random.h"

#include "records/TempFolder.h"

namespace {

// Keeps what the lobby hands it, and takes every proof for the key's first byte.
class KeptByHand : public RecordKeeper {
public:
    std::string verifyKey(const RfbPlayerKey& key, const RfbKeyChallengeBytes&, const RfbKeySignature&) const override
    {
        // The signature is not looked at, so a proof needs nothing but a key whose first byte
        // names the player.
        return "player-" + std::to_string(key[0]);
    }
    void playerKnown(const std::string&, const std::string&, int) override {}
    void gameStarted(GameStart start) override { starts.push_back(std::move(start)); }
    void dealEnded(DealEnd deal) override { deals.push_back(std::move(deal)); }
    void gameEnded(GameEnd end) override { ends.push_back(std::move(end)); }
    void leaderboardAsked(RecordsRecipient) override {}

    // Filled in the order of the calls, which the tests rely on when they match deals by index.
    std::vector<GameStart> starts;
    std::vector<DealEnd> deals;
    std::vector<GameEnd> ends;
};

// Counts a hand or crib afresh from its cards, as a check on the points the lobby recorded. The
// scoring functions return a list of hands, each with the score of one combination, and the total
// is the sum over all of them.
int showPoints(const std::vector<int>& cards, int starter, bool isCrib)
{
    RFBHandClass hand;
    for (int id : cards) {
        hand.addCard(id);
    }
    hand.addCard(starter);
    // The functions insist on an output argument that is not needed here.
    int ignored = 0;
    int points = 0;
    for (const auto& lines :
         {ScoreCalculator::getScoresFor15(hand, 1, &ignored), ScoreCalculator::calculateScoreForFlush(hand, 1, &ignored, isCrib),
          ScoreCalculator::calculateScoreForPairs(hand, 1, &ignored),
          ScoreCalculator::calculateScoreForSequences(hand, 1, &ignored),
          ScoreCalculator::calculateScoreForTheNob(hand, 1, &ignored)}) {
        for (const RFBHandClass& line : lines) {
            points += line.score;
        }
    }
    return points;
}

// Turn limits of a second: the computer acts for every person the game waits on.
LobbySettings quickSettings()
{
    LobbySettings settings;
    settings.turnTimeLimit = 1;
    settings.discardTimeLimit = 1;
    settings.showTimeLimit = 1;
    return settings;
}

// The room checks, a second of the game clock apart, until a game ends (or a long while passed).
void playUntilAGameEnds(Lobby& lobby, const KeptByHand& keeper)
{
    // The bound stops a game that never ends from hanging the run; the callers then fail on the
    // missing end.
    for (int second = 0; second < 20000 && keeper.ends.empty(); ++second) {
        Clock::advance(1);
        lobby.checkRooms();
        // Takes the messages waiting for the clients and drops them, as nobody reads them here.
        lobby.takeSends();
    }
}

// Ann (client 1) and Bob (client 2) on the extension, identified.
void admitAnnAndBob(Lobby& lobby)
{
    for (int id : {1, 2}) {
        lobby.admit(id, true);
        RfbClientIdentityMsg identity;
        identity.client = RfbClientInfo(0, id == 1 ? "Ann" : "Bob", "", id);
        lobby.handle(id, identity);
    }
}

// Each proves "player-1" and "player-2" to KeptByHand.
void proveKeys(Lobby& lobby)
{
    for (int id : {1, 2}) {
        // Asks for a challenge first, as a client does, and then answers it with a proof.
        lobby.handle(id, RfbKeyChallengeMsg{});
        RfbKeyProofMsg proof;
        proof.publicKey[0] = static_cast<unsigned char>(id);
        lobby.handle(id, proof);
    }
}

void joinBoth(Lobby& lobby)
{
    // The game starts with the second of these requests, when both seats have a person.
    for (int id : {1, 2}) {
        lobby.handle(id, RfbRequestJoinRoomMsg{rfbJoinModeOpponent, 0});
    }
}

class GameRecording : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With the manual clock a limit of a second passes as soon as the test advances it,
        // without real waiting.
        Clock::setManual(100000);
        Random::seed(11);
    }
    // The clock is shared by the whole process, so later tests would otherwise be left with a
    // stopped one.
    void TearDown() override { Clock::useSystem(); }
};

} // namespace

// Two people whose every move the computer makes at the turn limits play a whole game; each deal
// the lobby hands the records is what was dealt, laid and scored, and reads back from the file as
// it was written.
TEST_F(GameRecording, EveryDealOfAGameBetweenPeopleIsRecordedAsPlayed)
{
    Lobby lobby(quickSettings(), ServerMetrics::instance());
    KeptByHand keeper;
    lobby.useRecords(&keeper);
    admitAnnAndBob(lobby);
    // Done before joining, so that both keys are known when the game starts.
    proveKeys(lobby);
    joinBoth(lobby);
    lobby.takeSends();
    playUntilAGameEnds(lobby, keeper);
    ASSERT_EQ(keeper.starts.size(), 1u);
    ASSERT_EQ(keeper.ends.size(), 1u);
    const GameRecord& game = keeper.ends[0].game;
    EXPECT_EQ(game.mode, GameRecord::Mode::People);
    EXPECT_EQ(game.playerIds, (std::array<std::string, 2>{"player-1", "player-2"}));
    EXPECT_EQ(game.names, (std::array<std::string, 2>{"Ann", "Bob"}));
    // Has to stop the test on failure, because the seat is used as an index next.
    ASSERT_GE(game.winnerSeat, 0);
    EXPECT_GE(game.scores[static_cast<std::size_t>(game.winnerSeat)], 121);
    ASSERT_GE(keeper.deals.size(), 3u);

    // Running totals over the deals so far, compared with scoresAfter at each deal and with the
    // final result at the end.
    std::array<int, 2> scores{};
    for (std::size_t i = 0; i < keeper.deals.size(); ++i) {
        const DealRecord& deal = keeper.deals[i].deal;
        SCOPED_TRACE("deal " + std::to_string(deal.dealNumber));
        EXPECT_EQ(keeper.deals[i].gameUid, keeper.starts[0].uid);
        EXPECT_EQ(deal.dealNumber, static_cast<int>(i) + 1);
        EXPECT_TRUE(deal.isConsistent());
        EXPECT_EQ(deal.dealt[0].size(), 6u);
        EXPECT_EQ(deal.dealt[1].size(), 6u);
        EXPECT_EQ(deal.crib.size(), 4u);
        EXPECT_EQ(keeper.deals[i].announceTo.size(), 2u);
        if (i > 0) {
            EXPECT_NE(deal.dealerSeat, keeper.deals[i - 1].deal.dealerSeat) << "the deal passes";
        }
        for (int seat = 0; seat < 2; ++seat) {
            // Added for the last deal as well, even if it was cut short, so that the totals can
            // match the final scores.
            scores[static_cast<std::size_t>(seat)] += deal.points[static_cast<std::size_t>(seat)].total();
        }
        EXPECT_EQ(deal.scoresAfter, scores) << "the points of each kind add up to the score";
        // The seed kept with the deal is the one it was dealt from: it deals the cards recorded.
        ASSERT_TRUE(deal.seed && deal.commitment);
        DealShuffle::Seed seed{};
        // The copy below writes into an array of fixed size, so a seed of another length must stop
        // the test here.
        ASSERT_EQ(deal.seed->size(), seed.size());
        std::copy(deal.seed->begin(), deal.seed->end(), seed.begin());
        // Worked out again from the seed: the recorded commitment must belong to this very seed.
        const DealShuffle::Commitment commitment = DealShuffle::commitment(seed);
        EXPECT_EQ(*deal.commitment, std::vector<std::uint8_t>(commitment.begin(), commitment.end()));
        // Deals again from the seed alone, so a recorded hand that did not come from it would
        // differ.
        const DealReplay replay(seed);
        for (int seat = 0; seat < 2; ++seat) {
            const std::array<int, 6> dealt = replay.dealtTo(seat);
            EXPECT_EQ(deal.dealt[static_cast<std::size_t>(seat)], std::vector<int>(dealt.begin(), dealt.end())) << "seat " << seat;
        }
        // The game may end in the middle of its last deal, which can then lack cards or shows.
        // Only the deals before it are held to the full count.
        const bool whole = i + 1 < keeper.deals.size();
        if (!whole) {
            continue;
        }
        // Two hands of four cards, all of them played.
        EXPECT_EQ(deal.pegging.size(), 8u);
        const int dealer = deal.dealerSeat;
        // Rank 11 is the jack; turned up as the starter it gives the dealer two points.
        const bool jack = RfbCardClass::getRankFromId(deal.starterId) == 11;
        for (int seat = 0; seat < 2; ++seat) {
            const DealPoints& p = deal.points[static_cast<std::size_t>(seat)];
            EXPECT_EQ(p.hand, showPoints(deal.keptBy(seat), deal.starterId, false)) << "seat " << seat;
            // The crib counts for the dealer alone, and with the crib's own rule for a flush.
            EXPECT_EQ(p.crib, seat == dealer ? showPoints(deal.crib, deal.starterId, true) : 0) << "seat " << seat;
            EXPECT_EQ(p.heels, seat == dealer && jack ? 2 : 0) << "seat " << seat;
        }
    }
    EXPECT_EQ(scores, game.scores);

    // Written once, read back card for card.
    TempFolder folder;
    RecordStore store(folder.file("r.sqlite"));
    // Deals are filed under the number the store gives the game, not under its uid.
    const long long number = store.startGame(keeper.starts[0].uid, keeper.starts[0].game);
    for (const DealEnd& end : keeper.deals) {
        ASSERT_TRUE(store.writeDeal(number, end.deal, end.ended));
    }
    for (const DealEnd& end : keeper.deals) {
        // Compares whole records, so a field that is not stored or comes back changed fails here.
        EXPECT_EQ(store.readDeal(number, end.deal.dealNumber), end.deal);
    }
}

// The app joins while its key's proof is on its way: the game begins before the key is known.
TEST_F(GameRecording, AKeyProvedAfterSittingDownStillNamesThePlayer)
{
    Lobby lobby(quickSettings(), ServerMetrics::instance());
    KeptByHand keeper;
    lobby.useRecords(&keeper);
    admitAnnAndBob(lobby);
    joinBoth(lobby);
    ASSERT_EQ(keeper.starts.size(), 1u);
    // The start was handed over before any proof, so both ids are still empty.
    EXPECT_EQ(keeper.starts[0].game.playerIds, (std::array<std::string, 2>{"", ""}));
    proveKeys(lobby);
    playUntilAGameEnds(lobby, keeper);
    ASSERT_EQ(keeper.ends.size(), 1u);
    // The record at the end carries the ids proved in the meantime, though the start went out
    // without them.
    EXPECT_EQ(keeper.ends[0].game.playerIds, (std::array<std::string, 2>{"player-1", "player-2"}));
}

TEST_F(GameRecording, AGameAgainstTheComputerIsKeptWithoutItsDeals)
{
    LobbySettings settings = quickSettings();
    // Without people to play against, the wait for an opponent is kept to a second as well.
    settings.maxWaitTimeForOpponent = 1;
    // The person never sends a move, so the limits have to apply in this game too for it to reach
    // an end.
    settings.timeLimitsAgainstComputer = true;
    Lobby lobby(settings, ServerMetrics::instance());
    KeptByHand keeper;
    lobby.useRecords(&keeper);
    // Admitted with false, unlike Ann and Bob, and so never asked to prove a key.
    lobby.admit(1, false);
    RfbClientIdentityMsg identity;
    identity.client = RfbClientInfo(0, "Solo", "", 1);
    lobby.handle(1, identity);
    lobby.handle(1, RfbRequestJoinRoomMsg{rfbJoinModeComputer, 0});
    playUntilAGameEnds(lobby, keeper);
    ASSERT_FALSE(keeper.starts.empty());
    ASSERT_EQ(keeper.ends.size(), 1u);
    EXPECT_EQ(keeper.ends[0].game.mode, GameRecord::Mode::Computer);
    EXPECT_EQ(keeper.ends[0].game.playerIds[0], "") << "a base client has no key";
    // Of a game against the computer only the start and the end reach the keeper.
    EXPECT_TRUE(keeper.deals.empty());
}
