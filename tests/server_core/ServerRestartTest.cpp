#include "OnlineFixture.h"

#include "engine_services/TempFolder.h"
#include "net/SocketClient.h"
#include "server/LogLines.h"
#include <fcntl.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sqlite3.h>
#include <sstream>
#include <sys/wait.h>

namespace {

int unusedPort()
{
    SocketClient probe;
    probe.Create();
    probe.Bind(0, true);
    return probe.localPort();
}

// A child process, killed (if it still runs) and reaped with the object.
struct Child {
    ~Child()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    pid_t pid = -1;
};

// cribbage-server started, killed and started again in one working directory, which keeps its
// configuration, its log (standard error) and its room snapshots' file between runs.
class ServerProgram : public ::testing::Test {
protected:
    void writeConfig(const std::string& text) { std::ofstream(dir_ + "/serverconfig.conf") << text; }
    void launch()
    {
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addchdir_np(&files, dir_.c_str());
        posix_spawn_file_actions_addopen(&files, 1, "out.txt", O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_addopen(&files, 2, "err.txt", O_WRONLY | O_CREAT | O_APPEND, 0644);
        std::string program = CRIB_SERVER_PROGRAM;
        char* argv[] = {program.data(), nullptr};
        ASSERT_EQ(posix_spawn(&pid_, program.c_str(), &files, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&files);
    }
    // How the program ended (128 + the signal that ended it), or -1 while it runs on.
    int exitStatus(int timeoutMs = 10000)
    {
        int status = 0;
        if (!eventually([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, timeoutMs)) {
            return -1;
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    bool gamePortAnswers()
    {
        return eventually([&] {
            TestClient probe(gamePort_);
            return probe.connected() && probe.handshake();
        }, 20000);
    }
    // The log of every run so far.
    std::string log() const
    {
        std::ifstream in(dir_ + "/err.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    TempFolder folder_;
    const std::string dir_ = folder_.path();
    const int gamePort_ = unusedPort();
    const int httpPort_ = unusedPort();
    Child child_;
    pid_t& pid_ = child_.pid;
};

std::vector<int> cardIds(const RFBHandClass* hand)
{
    std::vector<int> ids;
    if (hand != nullptr) {
        for (const RfbCardClass& card : hand->cards) {
            ids.push_back(card.id);
        }
    }
    return ids;
}

// The program with its room snapshots in its working directory, played by two people on the
// extension over real sockets.
class ServerRestart : public ServerProgram {
protected:
    std::string config() const
    {
        // Nobody waits for a computer opponent while the second person joins.
        return "max_wait_time_for_opponent=60\nserver_log_level=2\ngame_server_port=" + std::to_string(gamePort_) +
               "\nhttp_listen_port=" + std::to_string(httpPort_) + "\nseat_hold_seconds=120\n";
    }
    void startWithTwo()
    {
        writeConfig(config());
        launch();
        ASSERT_TRUE(gamePortAnswers()) << log();
        seatTwo();
    }
    void seatTwo()
    {
        ann = std::make_unique<Player>(gamePort_, "Ann", true);
        bob = std::make_unique<Player>(gamePort_, "Bob", true);
        ann->join(rfbJoinModeOpponent);
        bob->join(rfbJoinModeOpponent);
        ann->sync();
        ASSERT_TRUE(ann->token && bob->token);
    }
    // Both play, on the server's own clock, until `done` holds for what they were last sent.
    template <typename Done>
    bool playUntil(Done done, int seconds = 60)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < until) {
            ann->sync();
            bob->sync();
            if (done()) {
                return true;
            }
            if (!ann->act() && !bob->act()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        return false;
    }
    // Back on a new connection, as the app comes back: identity, then the seat token it holds.
    std::unique_ptr<Player> comeBack(const char* name, const RfbSeatToken& token)
    {
        auto back = std::make_unique<Player>(gamePort_, name, true);
        EXPECT_TRUE(back->client.handshakeExtended());
        back->client.sendIdentity(name);
        back->client.sendReclaim(token);
        back->sync();
        return back;
    }
    // Rows of the snapshots' file, read beside the server as an operator would.
    int storedRooms()
    {
        sqlite3* db = nullptr;
        int rows = -1;
        if (sqlite3_open_v2((dir_ + "/cribbage-rooms.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* count = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT count(*) FROM room_snapshots", -1, &count, nullptr) == SQLITE_OK &&
                sqlite3_step(count) == SQLITE_ROW) {
                rows = sqlite3_column_int(count, 0);
            }
            sqlite3_finalize(count);
        }
        sqlite3_close(db);
        return rows;
    }

    std::unique_ptr<Player> ann;
    std::unique_ptr<Player> bob;
};

// Killed in the middle of the pegging, the server comes back with the game as it was: each seat's
// cards, the table pile, the scores, the dealer and whose turn it is. Each person takes their
// seat back with the token the app holds; the game goes on from there.
TEST_F(ServerRestart, ARoomKilledMidGameIsRestoredAsItWasAndEachPersonTakesTheirSeatBack)
{
    startWithTwo();
    ASSERT_TRUE(playUntil([&] {
        const RFBHandClass* table = ann->state ? ann->state->getHandByID(HAND_TABLE) : nullptr;
        return ann->stage() == STAGE_PEGGING && table != nullptr && table->getNumCards() >= 1 &&
               ann->state->getCurrentTurnPlayerId() == ann->id && ann->own()->getNumCards() > 0;
    })) << "stage " << ann->stage();
    // What Ann sees and what Bob sees of his own hand, once the snapshot had time to be written.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ann->sync();
    bob->sync();
    const RFBGameStateClass before = *ann->state;
    const std::vector<int> annCards = cardIds(ann->own());
    const std::vector<int> bobCards = cardIds(bob->own());
    const std::vector<int> table = cardIds(before.getHandByID(HAND_TABLE));
    const std::vector<int> crib = cardIds(before.getHandByID(HAND_CRIB));
    const int annScore = ann->own()->score;
    const int bobScore = before.getHandByID(bob->id)->score;
    const bool annDeals = before.getCribberId_() == ann->id;
    ASSERT_EQ(storedRooms(), 1);

    kill(pid_, SIGKILL);
    ASSERT_EQ(exitStatus(), 128 + SIGKILL);
    ann->client.close();
    bob->client.close();
    launch();
    ASSERT_TRUE(gamePortAnswers()) << log();
    EXPECT_NE(log().find(std::string(LogLines::kRoomsRestored) + "1 of 1\n"), std::string::npos)
        << log();

    std::unique_ptr<Player> annBack = comeBack("Ann", *ann->token);
    ASSERT_EQ(annBack->reclaim, RfbReclaimResult::GivenBack);
    ASSERT_TRUE(annBack->token.has_value());
    EXPECT_NE(*annBack->token, *ann->token) << "a seat given back comes with a new token";
    ASSERT_TRUE(annBack->state.has_value());
    const RFBGameStateClass& now = *annBack->state;
    EXPECT_EQ(now.getGameStage(), STAGE_PEGGING);
    EXPECT_EQ(cardIds(annBack->own()), annCards);
    EXPECT_EQ(cardIds(now.getHandByID(HAND_TABLE)), table);
    EXPECT_EQ(cardIds(now.getHandByID(HAND_CRIB)), crib);
    EXPECT_EQ(annBack->own()->score, annScore);
    EXPECT_EQ(now.getCurrentTurnPlayerId(), annBack->id) << "still Ann's turn";
    EXPECT_EQ(now.getCribberId_() == annBack->id, annDeals);
    // Bob's seat, kept by the computer for him until he is back.
    int bobSeat = 0;
    for (const RFBHandClass& hand : now.hands) {
        if (hand.IsPlayer() && hand.getId() != annBack->id) {
            bobSeat = hand.getId();
        }
    }
    ASSERT_NE(bobSeat, 0);
    EXPECT_EQ(now.getHandByID(bobSeat)->score, bobScore);

    std::unique_ptr<Player> bobBack = comeBack("Bob", *bob->token);
    ASSERT_EQ(bobBack->reclaim, RfbReclaimResult::GivenBack);
    EXPECT_EQ(cardIds(bobBack->own()), bobCards);
    EXPECT_EQ(bobBack->own()->score, bobScore);
    EXPECT_EQ(bobBack->state->getCurrentTurnPlayerId(), annBack->id);
    // The token of before is spent.
    std::unique_ptr<Player> again = comeBack("Ann", *ann->token);
    EXPECT_EQ(again->reclaim, RfbReclaimResult::NotKept);

    // And the game goes on: Ann lays her card.
    ann = std::move(annBack);
    bob = std::move(bobBack);
    const std::size_t laid = table.size();
    EXPECT_TRUE(playUntil([&] { return cardIds(ann->state->getHandByID(HAND_TABLE)).size() > laid ||
                                       ann->stage() != STAGE_PEGGING; }, 20));
}

// SIGTERM tells every table that the server restarts and that the game goes on, writes the
// snapshots out and ends with 0; the next start has the room for its people.
TEST_F(ServerRestart, SigtermTellsEveryTableAndTheNextStartRestores)
{
    startWithTwo();
    ASSERT_TRUE(playUntil([&] { return ann->stage() == STAGE_CUT; }));
    ann->skip = {STAGE_CUT};
    kill(pid_, SIGTERM);
    std::optional<std::string> told;
    while (std::optional<WireMessage> m = ann->client.next(5000)) {
        if (m->type == rfbChatFrom) {
            told = std::string(m->bytes.data() + 36);
            EXPECT_EQ(m->int32At(16), rfbChatFromOperator);
        }
    }
    EXPECT_EQ(told, std::string(LogLines::kToldRestarting));
    EXPECT_EQ(exitStatus(), 0);
    EXPECT_EQ(storedRooms(), 1);
    EXPECT_NE(log().find("Room snapshots of this run: "), std::string::npos) << log();

    launch();
    ASSERT_TRUE(gamePortAnswers()) << log();
    std::unique_ptr<Player> annBack = comeBack("Ann", *ann->token);
    EXPECT_EQ(annBack->reclaim, RfbReclaimResult::GivenBack);
    EXPECT_EQ(annBack->stage(), STAGE_CUT);
}

// A file whose rows are not snapshots costs those rooms, never the server.
TEST_F(ServerRestart, AnUnreadableSnapshotIsSkippedWithALevelOneLine)
{
    writeConfig(config());
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir_ + "/cribbage-rooms.sqlite").c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TABLE room_snapshots(room_id INTEGER PRIMARY KEY, sequence INTEGER NOT NULL,"
                               " snapshot BLOB NOT NULL);"
                               "INSERT INTO room_snapshots VALUES(7, 1, x'00112233'), (8, 3, 'CRBS')",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    launch();
    ASSERT_TRUE(gamePortAnswers()) << log();
    const std::string log = this->log();
    for (const char* room : {"7", "8"}) {
        EXPECT_NE(log.find(std::string(LogLines::kSnapshotUnreadable) + room + "\n"), std::string::npos) << log;
    }
    EXPECT_NE(log.find(std::string(LogLines::kRoomsRestored) + "0 of 2\n"), std::string::npos) << log;
    // Games go on as ever, in rooms of their own.
    seatTwo();
    ASSERT_TRUE(ann->state.has_value());
    EXPECT_NE(ann->state->getHandByID(ann->id), nullptr);
}

} // namespace
