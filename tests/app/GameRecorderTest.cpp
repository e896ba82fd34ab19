// The app's record of a game, made from what one player's client is sent, against the server's
// own record of the same game, made from the whole state: deal for deal the same.
#include "app/AppRecords.h"
#include "app/GameRecorder.h"
#include "engine_services/TempFolder.h"
#include "screens/GameView.h"
#include "server/Lobby.h"
#include "server/RecordKeeper.h"
#include "server/ServerMetrics.h"
#include "util/Clock.h"
#include "util/Random.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Keeps what the lobby hands the server's records; every proof is good for the key's first byte.
class ServerRecords : public RecordKeeper {
public:
    std::string verifyKey(const RfbPlayerKey& key, const RfbKeyChallengeBytes&, const RfbKeySignature&) const override
    {
        return "player-" + std::to_string(key[0]);
    }
    void playerKnown(const std::string&, const std::string&, int) override {}
    void gameStarted(GameStart) override {}
    void dealEnded(DealEnd deal) override { deals.push_back(std::move(deal.deal)); }
    void gameEnded(GameEnd end) override { ends.push_back(std::move(end.game)); }
    void leaderboardAsked(RecordsRecipient) override {}

    std::vector<DealRecord> deals;
    std::vector<GameRecord> ends;
};

bool anyHeels(const std::vector<DealRecord>& deals)
{
    return std::any_of(deals.begin(), deals.end(), [](const DealRecord& deal) {
        return deal.points[static_cast<std::size_t>(deal.dealerSeat)].heels > 0;
    });
}

std::vector<int> sorted(std::vector<int> cards)
{
    std::sort(cards.begin(), cards.end());
    return cards;
}

class GameRecorderTest : public testing::Test {
protected:
    void SetUp() override
    {
        Clock::setManual(100000);
        Random::seed(23);
    }
    void TearDown() override { Clock::useSystem(); }

    TempFolder folder;
};

// Two people, every move of theirs made by the computer at one-second turn limits, play games
// until two have ended and a jack has been turned (his heels come among the pegging's changes of
// score); player 1's app keeps them from what it is sent.
TEST_F(GameRecorderTest, TheAppKeepsEveryDealAsTheServerRecordsIt)
{
    LobbySettings settings;
    settings.turnTimeLimit = 1;
    settings.discardTimeLimit = 1;
    settings.showTimeLimit = 1;
    Lobby lobby(settings, ServerMetrics::instance());
    ServerRecords server;
    lobby.useRecords(&server);
    for (int id : {1, 2}) {
        lobby.admit(id, true);
        RfbClientIdentityMsg identity;
        identity.client = RfbClientInfo(0, id == 1 ? "Ann" : "Bob", "", id);
        lobby.handle(id, identity);
        lobby.handle(id, RfbKeyChallengeMsg{});
        RfbKeyProofMsg proof;
        proof.publicKey[0] = static_cast<unsigned char>(id);
        lobby.handle(id, proof);
        lobby.handle(id, RfbRequestJoinRoomMsg{rfbJoinModeOpponent, 0});
    }

    AppRecords records(folder.path() + AppRecords::kFileName);
    ASSERT_TRUE(records.isOpen());
    GameRecorder recorder(records);
    GameView view;
    view.myClientId = 1;
    auto deliver = [&] {
        for (const LobbySend& send : lobby.takeSends()) {
            // Both people want another game each time one ends, so the table plays on.
            if (const auto* match = std::get_if<RfbMatchStateMsg>(send.message.get());
                match != nullptr && match->stage == RfbMatchStage::Asking) {
                lobby.handle(send.clientId, RfbRematchMsg{});
            }
            if (send.clientId != 1) {
                continue;
            }
            if (const auto* state = std::get_if<RfbGameStateMsg>(send.message.get())) {
                view.state = state->state;
                view.hasState = true;
                recorder.gameViewChanged(view, GameViewListener::Change::State);
            } else if (const auto* clients = std::get_if<RfbClientListMsg>(send.message.get())) {
                view.clients = clients->list;
                recorder.gameViewChanged(view, GameViewListener::Change::Clients);
            }
        }
    };
    deliver();
    constexpr std::size_t kMostGames = 8;
    for (int second = 0; second < 200000 && server.ends.size() < kMostGames &&
                         (server.ends.size() < 2 || !anyHeels(server.deals));
         ++second) {
        Clock::advance(1);
        lobby.checkRooms();
        deliver();
    }
    ASSERT_GE(server.ends.size(), 2u);
    ASSERT_TRUE(anyHeels(server.deals));

    const std::vector<AppGame> games = records.allGamesWithDeals();
    ASSERT_GE(games.size(), server.ends.size());
    std::vector<DealRecord> kept;
    for (std::size_t g = 0; g < games.size(); ++g) {
        const AppGame& game = games[g];
        kept.insert(kept.end(), game.deals.begin(), game.deals.end());
        if (g >= server.ends.size()) {
            EXPECT_FALSE(game.finished()) << "the game under way when the test stopped";
            continue;
        }
        EXPECT_EQ(game.game.mode, GameRecord::Mode::People);
        // The computer makes every move here, and the table's list says so ("Bot for Ann").
        EXPECT_NE(game.game.names[0].find("Ann"), std::string::npos);
        EXPECT_NE(game.game.names[1].find("Bob"), std::string::npos);
        EXPECT_EQ(game.mySeat, 0);
        EXPECT_EQ(game.game.scores, server.ends[g].scores);
        EXPECT_EQ(game.game.winnerSeat, server.ends[g].winnerSeat);
    }
    ASSERT_EQ(kept.size(), server.deals.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const DealRecord& mine = kept[i];
        const DealRecord& theirs = server.deals[i];
        SCOPED_TRACE("deal " + std::to_string(i) + " (number " + std::to_string(theirs.dealNumber) + ")");
        EXPECT_EQ(mine.dealNumber, theirs.dealNumber);
        EXPECT_EQ(mine.dealerSeat, theirs.dealerSeat);
        EXPECT_EQ(mine.starterId, theirs.starterId);
        EXPECT_EQ(mine.pegging, theirs.pegging);
        EXPECT_EQ(mine.points, theirs.points);
        EXPECT_EQ(mine.scoresAfter, theirs.scoresAfter);
        EXPECT_EQ(mine.dealt[0], theirs.dealt[0]) << "the player's own six, in the order dealt";
        const bool whole = i + 1 == kept.size() || kept[i + 1].dealNumber > mine.dealNumber;
        if (whole && theirs.crib.size() == 4 && mine.crib.size() == 4) {
            // The other's cards are seen at the shows, in the order shown.
            EXPECT_EQ(sorted(mine.dealt[1]), sorted(theirs.dealt[1]));
            EXPECT_EQ(sorted(mine.crib), sorted(theirs.crib));
            EXPECT_TRUE(mine.isConsistent());
        }
    }
}

}  // namespace
