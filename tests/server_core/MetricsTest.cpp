/*
 * Checks the server's metrics text against what its clients saw, against the admin interface's
 * access rules, and against promtool. CountingClient keeps its own tally of messages and bytes in
 * the methods that wrap TestClient; what it sends must show up as received by the server, and the
 * reverse. The Metrics fixture resets the shared counters before each test and parses the text
 * into a map from series name, labels included, to value. The exact totals hold only if the
 * counting clients are drained before the text is read.
 */
#include "ServerFixture.h"

#include "model/HandIds.h"
#include "server/ServerMetrics.h"

#include "util/Version.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <tuple>

namespace {

// A protocol client that counts every message and byte the server sends it, and the bytes it
// sends, so the test knows what the server's counters must say.
class CountingClient {
public:
    explicit CountingClient(int port) : client(port) {}

    // The version exchange does not pass through await() or drain(), so both directions are added
    // by hand. They are added whatever the result, since a client turned away for its version has
    // still exchanged those bytes.
    bool handshake(const std::string& version = RfbProtocol::versionMessage())
    {
        bytesSent += version.size();
        bytesReceived += sz_rfbProtocolVersionMsg;
        return client.handshake(version);
    }
    void identify(const std::string& name)
    {
        client.sendIdentity(name);
        bytesSent += sz_rfbClientIdentityHeader + sz_rfbClientID;
        ++sent[rfbClientIdentity];
        EXPECT_TRUE(await(rfbClientIdentity));
    }
    void askRoomList()
    {
        // The byte counts in these methods must match what TestClient puts on the wire: their sum
        // is compared for equality with the server's counter, so a changed message layout has to
        // be changed here as well.
        client.sendRoomListRequest();
        bytesSent += 12;
        ++sent[rfbRequestRoomList];
        EXPECT_TRUE(await(rfbRoomList));
    }
    void join(int mode)
    {
        client.sendJoin(mode);
        bytesSent += 16;
        ++sent[rfbRequestJoinRoom];
        EXPECT_TRUE(await(rfbClientList));
    }
    void move(int cardId, int from, int to)
    {
        client.sendMove(cardId, from, to);
        bytesSent += 19;
        ++sent[rfbCardMovedToHand];
        EXPECT_TRUE(await(rfbGameState));
    }
    // Reads, counting, until a message of `type` arrives.
    bool await(int type)
    {
        // Messages of other types that arrive first, such as pings, are counted and not skipped;
        // losing one would put the totals out. False means that nextAny() gave nothing more before
        // the wanted type came.
        while (std::optional<WireMessage> m = client.nextAny()) {
            count(*m);
            if (m->type == type) {
                return true;
            }
        }
        return false;
    }
    // Reads, counting, until the server has been quiet for a while.
    void drain()
    {
        while (std::optional<WireMessage> m = client.nextAny(300)) {
            count(*m);
        }
    }

    // Open to the tests for fd() and closedByServer(). A message sent or read directly through it
    // is missing from the tallies below.
    TestClient client;
    std::map<int, int> sent;
    std::map<int, int> received;
    std::size_t bytesSent = 0;
    std::size_t bytesReceived = 0;

private:
    void count(const WireMessage& m)
    {
        ++received[m.type];
        bytesReceived += m.bytes.size();
    }
};

class Metrics : public ServerFixture {
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        // The counters belong to the process, so without this the exact totals would include what
        // earlier tests caused.
        ServerMetrics::instance().reset();
    }

    // The samples of the "/metrics" text, by name and labels.
    std::map<std::string, double> samples()
    {
        std::map<std::string, double> values;
        std::istringstream lines(server_->getMetrics());
        std::string line;
        while (std::getline(lines, line)) {
            if (!line.empty() && line[0] != '#') {
                // The value follows the last space, so a space inside a label does no harm:
                // "cribbage_rooms 2" is stored as 2 under "cribbage_rooms".
                const std::size_t space = line.rfind(' ');
                values[line.substr(0, space)] = std::stod(line.substr(space + 1));
            }
        }
        return values;
    }

    // Moves the clock on and waits for a pass that saw it, as the fixture's advance does.
    static void advance(time_t seconds, CountingClient& witness)
    {
        Clock::advance(seconds);
        // The first answer may come from a pass that read the clock before it moved. The second
        // request goes out only after that answer, so a later pass handles it. Both requests count
        // in the witness's tallies.
        witness.askRoomList();
        witness.askRoomList();
    }
};

TEST_F(Metrics, CountConnectionsSeatsGamesMessagesAndBytesOfAKnownSequence)
{
    CountingClient witness(port_);
    ASSERT_TRUE(witness.handshake());
    witness.identify("witness");
    CountingClient rogue(port_);
    EXPECT_TRUE(rogue.handshake("RFB 003.007\n"));
    EXPECT_TRUE(rogue.client.closedByServer());

    // One person against the computer, seated once the wait is over, and two people together.
    CountingClient solo(port_);
    CountingClient ann(port_);
    CountingClient bob(port_);
    // Each client waits for its answers before the next one connects, so the order of joining is
    // fixed and Ann is already waiting when Bob asks for an opponent.
    for (auto [client, name, mode] : {std::tuple{&solo, "Solo", rfbJoinModeComputer},
                                      std::tuple{&ann, "Ann", rfbJoinModeOpponent},
                                      std::tuple{&bob, "Bob", rfbJoinModeOpponent}}) {
        ASSERT_TRUE(client->handshake());
        client->identify(name);
        client->askRoomList();
        client->join(mode);
    }
    advance(31, witness);
    ann.move(1, HAND_TABLE, ann.client.fd());
    bob.move(2, HAND_TABLE, bob.client.fd());
    // Sets the stage by hand under the lobby's lock, in place of playing a game to its end; the
    // passes that follow take it from there and count one finished game.
    server_->withLobby([](Lobby& lobby) { lobby.room(2)->m_currentGameState->setGameStage(STAGE_GAME_OVER_PENDING); });
    advance(2, witness);
    // One more than max_connections allows.
    ServerConfig::getInst().m_maxConnections = 4;
    server_->useSettings(ServerConfig::getInst());
    TestClient refused(port_);
    EXPECT_TRUE(refused.closedByServer());

    std::vector<CountingClient*> everyone = {&witness, &rogue, &solo, &ann, &bob};
    // Has to come before samples(): a message still on its way would be in the server's count but
    // not yet in the client's.
    for (CountingClient* c : everyone) {
        c->drain();
    }
    std::map<int, int> sent;
    std::map<int, int> received;
    std::size_t bytesSent = 0;
    std::size_t bytesReceived = 0;
    for (CountingClient* c : everyone) {
        for (auto [type, n] : c->sent) {
            sent[type] += n;
        }
        for (auto [type, n] : c->received) {
            received[type] += n;
        }
        bytesSent += c->bytesSent;
        bytesReceived += c->bytesReceived;
    }
    ASSERT_GT(received[rfbPing], 0) << "the clock moved past a ping";

    const std::map<std::string, double> values = samples();
    // Seen from the server, so the directions swap: its received bytes are the clients' bytesSent.
    // Solo, Ann and Bob are the three people and Solo's opponent the one computer; the witness has
    // no seat, and the refused client's bytes are not in the sums.
    const std::map<std::string, double> expected = {
        {"cribbage_connections_open", 4},
        {"cribbage_connections_refused_total{reason=\"handshake\"}", 1},
        {"cribbage_connections_refused_total{reason=\"max_connections\"}", 1},
        {"cribbage_rooms", 2},
        {"cribbage_seats{kind=\"people\"}", 3},
        {"cribbage_seats{kind=\"computer\"}", 1},
        {"cribbage_seats{kind=\"spectators\"}", 0},
        {"cribbage_seats{kind=\"waiting\"}", 0},
        {"cribbage_games_started_total", 2},
        {"cribbage_games_finished_total", 1},
        {"cribbage_received_bytes_total", static_cast<double>(bytesSent)},
        {"cribbage_sent_bytes_total", static_cast<double>(bytesReceived)},
        {"cribbage_move_to_state_seconds_count", 2},
        {"cribbage_move_to_state_seconds_bucket{le=\"+Inf\"}", 2},
        {"cribbage_messages_received_total{type=\"other\"}", 0},
        {"cribbage_messages_sent_total{type=\"other\"}", 0},
    };
    for (const auto& [name, value] : expected) {
        // Stops at a missing series with its name, where at() on the next line would throw.
        ASSERT_EQ(values.count(name), 1u) << name;
        EXPECT_EQ(values.at(name), value) << name;
    }
    struct Type {
        int type;
        const char* name;
    } types[] = {{rfbPing, "rfbPing"},
                 {rfbClientIdentity, "rfbClientIdentity"},
                 {rfbGameState, "rfbGameState"},
                 {rfbCardMovedToHand, "rfbCardMovedToHand"},
                 {rfbOk, "rfbOk"},
                 {rfbRequestRoomList, "rfbRequestRoomList"},
                 {rfbRoomList, "rfbRoomList"},
                 {rfbRequestJoinRoom, "rfbRequestJoinRoom"},
                 {rfbClientList, "rfbClientList"},
                 {rfbChat, "rfbChat"}};
    // A type no client sent or received reads as 0 from the tallies, and its series must still be
    // present with that value.
    for (const Type& t : types) {
        EXPECT_EQ(values.at(std::string("cribbage_messages_received_total{type=\"") + t.name + "\"}"), sent[t.type]) << t.name;
        EXPECT_EQ(values.at(std::string("cribbage_messages_sent_total{type=\"") + t.name + "\"}"), received[t.type])
            << t.name;
    }
    // Solo, Ann and Bob ask once each, and the two calls of advance() add two each: 3 + 4 = 7.
    EXPECT_EQ(sent[rfbRequestRoomList], 7);
    EXPECT_EQ(sent[rfbCardMovedToHand], 2);
    EXPECT_GE(received[rfbGameState], 8);
}

TEST_F(Metrics, AreServedUnderTheAdminInterfacesRules)
{
    auto get = [this](const std::string& headers) {
        TestClient http(server_->httpPort());
        // `headers` brings its own line ends; the last "\r\n" adds the empty line that closes the
        // request head.
        http.send("GET /metrics HTTP/1.1\r\n" + headers + "\r\n");
        std::string answer;
        char buf[4096];
        while (true) {
            pollfd p{http.fd(), POLLIN, 0};
            // Reading ends when the server closes the connection, or after three seconds of
            // silence so that a connection left open cannot hang the test.
            if (::poll(&p, 1, 3000) <= 0) {
                break;
            }
            const ssize_t n = ::recv(http.fd(), buf, sizeof buf, 0);
            if (n <= 0) {
                break;
            }
            answer.append(buf, static_cast<std::size_t>(n));
        }
        return answer;
    };
    const std::string served = get("Host: localhost\r\n");
    EXPECT_EQ(served.rfind("HTTP/1.1 200 OK\r\nContent-Type: text/plain; version=0.0.4; charset=utf-8\r\n", 0), 0u)
        << served;
    EXPECT_NE(served.find("\r\n\r\n# HELP cribbage_connections_open "), std::string::npos);
    // The request's own connection is open while this is written, yet the count is 0: it covers
    // game connections only.
    EXPECT_NE(served.find("\ncribbage_connections_open 0\n"), std::string::npos);

    EXPECT_EQ(get("Host: rebind.attacker.example\r\n").rfind("HTTP/1.1 403 Forbidden\r\n", 0), 0u);
    // An accepted Host does not make up for a foreign Origin.
    EXPECT_EQ(get("Host: localhost\r\nOrigin: http://attacker.example\r\n").rfind("HTTP/1.1 403 Forbidden\r\n", 0), 0u);
    ServerConfig::getInst().m_adminToken = "metrics-token";
    server_->useSettings(ServerConfig::getInst());
    // Both answers are fetched while the token is in force and checked after it is cleared, so a
    // failed check cannot leave it set.
    const std::string without = get("Host: localhost\r\n");
    const std::string with = get("Host: localhost\r\nX-Admin-Token: metrics-token\r\n");
    ServerConfig::getInst().m_adminToken.clear();
    server_->useSettings(ServerConfig::getInst());
    EXPECT_EQ(without.rfind("HTTP/1.1 403 Forbidden\r\n", 0), 0u);
    EXPECT_EQ(with.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    // samples() asks the server object directly and not over HTTP, so reading the counter adds no
    // refusal.
    EXPECT_EQ(samples().at("cribbage_admin_requests_refused_total"), 3) << "two pages and a request without the token";
}

// What Prometheus' own client libraries export for every process, the build, and the closes by
// reason; promtool, Prometheus' linter, finds nothing to say of the whole text.
TEST_F(Metrics, ProcessSeriesBuildAndClosesByReasonPassPromtool)
{
    {
        TestClient leaver(port_);
        // The client's destructor ends this connection at the closing brace, which the server
        // should count as closed by the peer.
        leaver.joinAs("Leaver", rfbJoinModeNoSeat);
    }
    TestClient breaker(port_);
    breaker.joinAs("Breaker", rfbJoinModeNoSeat);
    breaker.send(std::string(1, static_cast<char>(99)));
    ASSERT_TRUE(breaker.closedByServer());
    // The leaver's end is noticed on the server's own time; reading the text sooner could miss its
    // close.
    ASSERT_TRUE(eventually([&] { return server_->openConnections() == 0; }));
    // Enough CPU time for the system's clock ticks to show it.
    while (std::clock() < CLOCKS_PER_SEC / 20) {
    }
    const auto values = samples();
    EXPECT_EQ(values.at("cribbage_connections_closed_total{reason=\"peer_closed\"}"), 1);
    EXPECT_EQ(values.at("cribbage_connections_closed_total{reason=\"broken_protocol\"}"), 1);
    EXPECT_EQ(values.at("cribbage_connections_closed_total{reason=\"silent\"}"), 0);
    EXPECT_EQ(values.at("cribbage_build_info{version=\"" + std::string(kCribVersion) + "\"}"), 1);
    EXPECT_GT(values.at("process_resident_memory_bytes"), 1e6);
    EXPECT_GE(values.at("process_virtual_memory_bytes"), values.at("process_resident_memory_bytes"));
    EXPECT_GT(values.at("process_open_fds"), 2);
    EXPECT_GE(values.at("process_max_fds"), values.at("process_open_fds"));
    EXPECT_GT(values.at("process_cpu_seconds_total"), 0);
    const double started = values.at("process_start_time_seconds");
    const double wall = static_cast<double>(std::time(nullptr));
    // time() drops the fraction of a second: a start at 100.7 read against a clock of 100 still
    // passes with the extra second.
    EXPECT_LE(started, wall + 1);
    EXPECT_GT(started, wall - 24 * 3600) << "a test process is younger than a day";

    // Placed after the value checks, so those run even where promtool is not installed.
    if (std::system("command -v promtool >/dev/null") != 0) {
        GTEST_SKIP() << "promtool (Debian's prometheus package) is not installed";
    }
    const std::string path = ::testing::TempDir() + "metrics.txt";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before promtool reads it.
    std::ofstream(path) << server_->getMetrics();
    // popen() hands back standard output only, so errors are joined to it to appear in `said`.
    FILE* lint = ::popen(("promtool check metrics <" + path + " 2>&1").c_str(), "r");
    ASSERT_NE(lint, nullptr);
    std::string said;
    char buf[512];
    while (const std::size_t n = std::fread(buf, 1, sizeof buf, lint)) {
        said.append(buf, n);
    }
    EXPECT_EQ(::pclose(lint), 0) << said;
    // Checked besides the exit status, so that a remark which leaves the status at 0 fails the
    // test too.
    EXPECT_EQ(said, "");
    std::remove(path.c_str());
}

} // namespace
