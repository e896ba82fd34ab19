/*
 * Drives the server's operator interface over real HTTP connections and compares the raw answers,
 * often byte for byte. A test sets the scene through game clients or directly in the lobby, sends
 * a request, and then checks both the answer and what the players received. The cases cover the
 * status, chat, broadcast, health and stop paths, who is let in, and how slow or silent
 * connections are handled. Most requests go through request(), which wraps answerTo(); tests that
 * need odd headers or half a request use answerTo() or a bare TestClient.
 */
#include "ServerFixture.h"

#include "server/AdminHttpInterface.h"
#include "util/Version.h"

#include <fstream>
#include <memory>

namespace {

// Adds HTTP requests and a pair of seated players to the running server that ServerFixture
// provides. The two clients are members so that they stay connected until the test ends.
class AdminHttp : public ServerFixture {
protected:
    // The whole answer to one request, read until the server ends the connection.
    std::string request(const std::string& target, const std::string& extraHeaders = "")
    {
        // Each extra header must bring its own line end, because the blank line that closes the
        // request follows directly.
        return answerTo("GET " + target + " HTTP/1.1\r\nHost: localhost\r\n" + extraHeaders + "\r\n");
    }
    // The whole answer to the request text `raw`, sent as it stands.
    std::string answerTo(const std::string& raw)
    {
        TestClient http(server_->httpPort());
        EXPECT_TRUE(http.connected());
        http.send(raw);
        std::string answer;
        char buf[4096];
        // The limit covers the whole answer. When it passes, whatever has arrived is returned,
        // perhaps nothing, so a server that never closes shows up as a mismatch and not as a
        // hanging test.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < until) {
            pollfd p{http.fd(), POLLIN, 0};
            // Waits in steps of 100 ms, so the time limit is looked at again even when nothing
            // arrives.
            if (::poll(&p, 1, 100) <= 0) {
                continue;
            }
            ssize_t n = ::recv(http.fd(), buf, sizeof buf, 0);
            // Zero means that the server closed the connection, the normal end of an answer; an
            // error ends the reading too.
            if (n <= 0) {
                break;
            }
            answer.append(buf, static_cast<std::size_t>(n));
        }
        return answer;
    }

    // Two people seated in room 1, their joins read.
    void seatTwo()
    {
        // Ann joins first and so gets two client lists, for her own join and for Bob's, while Bob
        // gets one. An ASSERT failing in here leaves this helper only, not the test that called
        // it.
        a_ = std::make_unique<TestClient>(port_);
        a_->joinAs("Ann", rfbJoinModeOpponent);
        b_ = std::make_unique<TestClient>(port_);
        b_->joinAs("Bob", rfbJoinModeOpponent);
        ASSERT_TRUE(a_->expect(rfbClientList));
        ASSERT_TRUE(a_->expect(rfbClientList));
        ASSERT_TRUE(b_->expect(rfbClientList));
    }

    std::unique_ptr<TestClient> a_;
    std::unique_ptr<TestClient> b_;
};

TEST_F(AdminHttp, StatusOfAnEmptyServer)
{
    const std::string text = "Clients connected: 0\nClients identified: 0\nClients seated: 0\nRooms: 0\n"
                             "Rooms against the computer: 0\nVersion: " + std::string(kCribVersion) + "\n";
    // Comparing the full answer also fixes the header lines and their order. The connection that
    // asks is not counted among the clients.
    EXPECT_EQ(request("/status"), "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                                      std::to_string(text.size()) + "\r\n\r\n" + text);
}

// The same facts in words and as JSON.
TEST_F(AdminHttp, StatusCountsClientsRoomsAndRoomsAgainstTheComputer)
{
    seatTwo();
    TestClient solo(port_);
    solo.joinAs("Solo", rfbJoinModeComputer);
    ASSERT_TRUE(solo.expect(rfbClientList));
    // This client finishes the handshake but never joins, which is what sets connected (4) apart
    // from identified and seated (3 each).
    TestClient watcher(port_);
    ASSERT_TRUE(watcher.handshake());
    // The server notices the new connection in its own time, so the count is awaited before the
    // status is read.
    ASSERT_TRUE(eventually([&] { return server_->getStatusFacts().clientsConnected == 4; }));
    const std::string answer = request("/status");
    EXPECT_NE(answer.find("\r\n\r\nClients connected: 4\nClients identified: 3\nClients seated: 3\nRooms: 2\n"
                          "Rooms against the computer: 1\nVersion: "),
              std::string::npos)
        << answer;
    EXPECT_EQ(request("/status.json"),
              AdminHttpInterface::okAnswer("{\"clients_connected\":4,\"clients_identified\":3,\"clients_seated\":3,"
                                           "\"rooms\":2,\"rooms_against_the_computer\":1,\"version\":\"" +
                                               std::string(kCribVersion) + "\"}\n",
                                           "application/json"));
}

TEST_F(AdminHttp, ChatHistoryOfEveryRoom)
{
    // The room is filled straight in the lobby, without network clients. Both calls land in the
    // same room, so one record with two clients is expected.
    server_->withLobby([](Lobby& lobby) {
        lobby.getFreeRoomAndAddPlayer(0, true, 901);
        lobby.getFreeRoomAndAddPlayer(0, true, 902)->m_chatHistory = "\nhi\nyo";
    });
    // Each chat line is stored with a line break in front, which gives the empty line after the
    // heading; four line breaks close the record.
    const std::string text = "Room-ID:1\nNumber of clients:2\nChat History:\n\nhi\nyo\n\n\n\n";
    EXPECT_EQ(request("/chat"), AdminHttpInterface::okAnswer(text));
}

TEST_F(AdminHttp, BroadcastChatReachesEveryRoomWithWordsZero)
{
    seatTwo();
    TestClient solo(port_);
    solo.joinAs("Solo", rfbJoinModeComputer);
    ASSERT_TRUE(solo.expect(rfbClientList));

    const std::string answer = request("/broadcastchat?chatstr=hello%20all");
    // Three clients in two rooms each get the line, while the answer counts rooms and so says 2.
    for (TestClient* c : {a_.get(), b_.get(), &solo}) {
        std::optional<WireMessage> m = c->expect(rfbChat);
        ASSERT_TRUE(m);
        RfbChatMsgClass chat = m->chat();
        EXPECT_EQ(chat.text, "hello all");
        EXPECT_EQ(chat.word1, 0);
        EXPECT_EQ(chat.word2, 0);
    }
    // The answer says what was done; the history is "/chat"'s to show.
    EXPECT_EQ(answer, AdminHttpInterface::okAnswer("Sent to 2 rooms\n"));
    // The broadcast is also kept in each room's history, so it can be read back through the chat
    // path.
    EXPECT_EQ(request("/chat"), AdminHttpInterface::okAnswer("Room-ID:1\nNumber of clients:2\nChat History:\n\nhello all\n\n\n\n"
                                                             "Room-ID:2\nNumber of clients:1\nChat History:\n\nhello all\n\n\n\n"));
}

TEST_F(AdminHttp, BroadcastChatWithoutATextSendsNothing)
{
    seatTwo();
    // A missing text, an empty one and an unrelated parameter are treated alike: the answer is a
    // 200 that says so, not an error.
    for (const char* target : {"/broadcastchat", "/broadcastchat?chatstr=", "/broadcastchat?other=1"}) {
        EXPECT_EQ(request(target), AdminHttpInterface::okAnswer("Nothing sent: no chatstr given\n")) << target;
    }
    EXPECT_TRUE(a_->silentFor(200));
}

TEST_F(AdminHttp, OtherPathsGet404AndTheServerGoesOn)
{
    // Paths must match exactly, in case and to the last character. The last one decodes to
    // /status2, since %61 is the letter a, and is still unknown.
    for (const char* target : {"/status/", "/STATUS", "/", "/die/", "/%00", "/broadcastchat2?chatstr=x", "/st%61tus2"}) {
        EXPECT_EQ(request(target), "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\nContent-Length: 10\r\n\r\nNot found\n")
            << target;
    }
    // The path alone chooses; any query is fine.
    EXPECT_EQ(request("/status?x=%zz&chatstr=%").rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
}

TEST_F(AdminHttp, ListensOnLoopbackByDefault)
{
    char local[32];
    std::snprintf(local, sizeof local, "0100007F:%04X", server_->httpPort());
    std::ifstream table("/proc/net/tcp");
    std::string line;
    bool found = false;
    while (std::getline(table, line)) {
        found = found || line.find(local) != std::string::npos;
    }
    EXPECT_TRUE(found);
}

TEST_F(AdminHttp, TokenIsRequiredWhenSetAndNeverLogged)
{
    ServerConfig::getInst().m_adminToken = "s3cret-token";
    // Changing the configuration object is not enough; the running server takes the new token from
    // this call.
    server_->useSettings(ServerConfig::getInst());
    // The most detailed level gives the token the most chances to appear in the captured log.
    ServerLog::setLogLevel(LOGLEVEL_DEBUG);
    testing::internal::CaptureStderr();
    const std::string none = request("/status");
    const std::string wrongHeader = request("/status", "X-Admin-Token: guess\r\n");
    // Only the beginning of the token is sent, so a comparison that accepts a prefix would let
    // this one in.
    const std::string wrongQuery = request("/status?token=s3cret");
    // Without the token an unknown path gets 403 and not 404, so the answer does not tell which
    // paths exist.
    const std::string unknownPath = request("/nothing");
    const std::string dieWithout = request("/die");
    const std::string byHeader = request("/status", "X-Admin-Token: s3cret-token\r\n");
    const std::string byQuery = request("/chat?token=s3cret-token");
    // %2D stands for the hyphen: the query value is decoded before it is compared with the token.
    const std::string broadcast = request("/broadcastchat?chatstr=x&token=s3cret%2Dtoken");
    const std::string log = testing::internal::GetCapturedStderr();
    // The token is taken away again before the results are judged, so the server goes back to
    // running without one.
    ServerConfig::getInst().m_adminToken.clear();
    server_->useSettings(ServerConfig::getInst());

    for (const std::string& refused : {none, wrongHeader, wrongQuery, unknownPath, dieWithout}) {
        EXPECT_EQ(refused.rfind("HTTP/1.1 403 Forbidden\r\n", 0), 0u) << refused;
    }
    EXPECT_EQ(byHeader.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    EXPECT_EQ(byQuery.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    EXPECT_EQ(broadcast.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    // The searched part is common to the full token, the shortened one and the percent-encoded
    // one, so a logged copy of any of them would be found.
    EXPECT_EQ(log.find("s3cret"), std::string::npos);
}

TEST_F(AdminHttp, HealthIsReadyWhileTheServerTakesPlayersAndUnavailableOnceItStops)
{
    // With a token set, the plain health request below shows that this path is exempt from it.
    ServerConfig::getInst().m_adminToken = "s3cret";
    server_->useSettings(ServerConfig::getInst());
    // A balancer's check carries no token.
    const std::string ready = request("/health");
    EXPECT_EQ(ready.rfind("HTTP/1.1 200 OK", 0), 0u) << ready;
    EXPECT_NE(ready.find("\r\n\r\nready\n"), std::string::npos);
    // The exemption is for the token alone: a request that carries a web page's Origin is still
    // refused.
    EXPECT_EQ(request("/health", "Origin: http://evil.example\r\n").rfind("HTTP/1.1 403", 0), 0u)
        << "the door still holds";
    // From here health answers 503 while the HTTP side keeps running, and it still does after
    // stopServer. Starting again brings back 200.
    server_->stopTakingPlayers();
    const std::string stopping = request("/health");
    EXPECT_EQ(stopping.rfind("HTTP/1.1 503 Service Unavailable", 0), 0u) << stopping;
    EXPECT_NE(stopping.find("not ready\n"), std::string::npos);
    server_->stopServer();
    EXPECT_EQ(request("/health").rfind("HTTP/1.1 503", 0), 0u);
    start();
    EXPECT_EQ(request("/health").rfind("HTTP/1.1 200", 0), 0u);
}

// Inside the app nothing else is to be stopped first: "/die" is answered and the process ends.
TEST_F(AdminHttp, DieIsAnsweredAndEndsTheProcessWithStatusZero)
{
    // In this style the child process runs the test binary afresh up to the statement below, so it
    // has a server with all its threads. A plain fork would copy just the calling thread, and
    // nobody would answer the request.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (request("/die") != AdminHttpInterface::okAnswer("Stopping\n")) {
                // The codes tell the failures apart: 3 is a wrong answer, 4 a process still alive
                // ten seconds after it. Only 0, from the server's own exit, passes.
                std::_Exit(3);
            }
            std::this_thread::sleep_for(std::chrono::seconds(10));
            std::_Exit(4);
        },
        testing::ExitedWithCode(0), "");
}

// Connections that send nothing, or a request a byte at a time, each hold a worker of the library
// while the operator's request is answered by another: it is answered while they all still stand.
TEST_F(AdminHttp, IdleAndDribblingConnectionsDelayNoRequest)
{
    // The vector keeps the five connections open; with the dribbling one, six are standing while
    // each status request is made.
    std::vector<std::unique_ptr<TestClient>> idle;
    for (int i = 0; i < 5; ++i) {
        idle.push_back(std::make_unique<TestClient>(server_->httpPort()));
        ASSERT_TRUE(idle.back()->connected());
    }
    TestClient dribbling(server_->httpPort());
    dribbling.send("GET /sta");
    for (int i = 0; i < 3; ++i) {
        dribbling.send("t");
        EXPECT_EQ(request("/status").rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << i;
    }
    // None of them was dropped to make room: the answers did not wait for the idle ones' time-out.
    const auto open = [](const TestClient& client) {
        char byte = 0;
        // An open, quiet connection has nothing to read and reports EAGAIN at once. A closed one
        // returns 0 and one with an answer waiting returns 1, so both count as not open. MSG_PEEK
        // leaves any byte in place.
        return ::recv(client.fd(), &byte, 1, MSG_PEEK | MSG_DONTWAIT) < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    };
    for (const auto& client : idle) {
        EXPECT_TRUE(open(*client));
    }
    EXPECT_TRUE(open(dribbling));
}

TEST_F(AdminHttp, RefusesWebPagesAndRebindingNamesAndServesScripts)
{
    seatTwo();
    const std::string port = std::to_string(server_->httpPort());
    const std::string host = "Host: 127.0.0.1:" + port + "\r\n";
    // Refusals are compared whole, so the answer reveals nothing about the path asked for.
    const std::string forbidden = "HTTP/1.1 403 Forbidden\r\nContent-Type: text/plain\r\nContent-Length: 10\r\n\r\nForbidden\n";
    // What decides is the headers, not the path. Loopback names as Host pass, as does a request
    // with no Host at all; a foreign Host, a foreign Referer, a cross-site fetch or any of the
    // Origins listed, even null or another local port, is refused.
    struct Case {
        const char* why;
        std::string request;
        bool served;
    } cases[] = {
        {"curl", "GET /status HTTP/1.1\r\n" + host + "User-Agent: curl/8.5.0\r\nAccept: */*\r\n\r\n", true},
        {"curl by name", "GET /chat HTTP/1.1\r\nHost: localhost:" + port + "\r\n\r\n", true},
        {"a script speaking HTTP/1.0", "GET /status HTTP/1.0\r\n\r\n", true},
        {"the address typed into a browser", "GET /status HTTP/1.1\r\n" + host + "Sec-Fetch-Site: none\r\n\r\n", true},
        {"rebinding name reading the chat", "GET /chat HTTP/1.1\r\nHost: rebind.attacker.example:" + port + "\r\n\r\n",
         false},
        {"image tag ending the server",
         "GET /die HTTP/1.1\r\n" + host + "Referer: http://attacker.example/\r\nSec-Fetch-Site: cross-site\r\n\r\n", false},
        {"image tag without a referrer", "GET /die HTTP/1.1\r\n" + host + "Sec-Fetch-Site: cross-site\r\n\r\n", false},
        {"old browser's image tag", "GET /die HTTP/1.1\r\n" + host + "Referer: http://attacker.example/a.html\r\n\r\n",
         false},
        {"script on a page broadcasting",
         "GET /broadcastchat?chatstr=pwned HTTP/1.1\r\n" + host + "Origin: http://attacker.example\r\n\r\n", false},
        {"page of another local server",
         "GET /chat HTTP/1.1\r\nHost: localhost:" + port + "\r\nOrigin: http://localhost:3000\r\n\r\n", false},
        {"unknown path from a page", "GET /nothing HTTP/1.1\r\n" + host + "Origin: null\r\n\r\n", false},
    };
    // Each case opens its own connection. The refused stop requests come in the middle, so the
    // cases after them also show that the server went on.
    for (const Case& c : cases) {
        const std::string answer = answerTo(c.request);
        if (c.served) {
            EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << c.why << "\n" << answer;
        } else {
            EXPECT_EQ(answer, forbidden) << c.why;
        }
    }
    // Nothing a page sent reached a room, and the server is still here to say so.
    EXPECT_TRUE(a_->silentFor(200));
    // An empty history shows that the refused broadcast was not stored either.
    EXPECT_EQ(request("/chat"), AdminHttpInterface::okAnswer("Room-ID:1\nNumber of clients:2\nChat History:\n\n\n\n\n"));
}

TEST_F(AdminHttp, SilentConnectionsAreDroppedAfterTheTimeOutAndHoldUpNobody)
{
    using Clock = std::chrono::steady_clock;
    // Must agree with the time-out the server uses; the limits below are reckoned from it.
    constexpr auto kTimeOut = std::chrono::seconds(2);
    const auto opened = Clock::now();
    TestClient idle(server_->httpPort());
    TestClient halfRequest(server_->httpPort());
    ASSERT_TRUE(idle.connected() && halfRequest.connected());
    halfRequest.send("GET /sta");

    const auto asked = Clock::now();
    EXPECT_EQ(request("/status").rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    // An answer sooner than the time-out cannot have waited for the two silent connections to be
    // dropped.
    EXPECT_LT(Clock::now() - asked, kTimeOut);

    EXPECT_TRUE(idle.closedByServer(4000));
    // Both connections were opened at about the same moment, so once the first is gone the second
    // needs little more time.
    EXPECT_TRUE(halfRequest.closedByServer(1000));
    // Checks that the drop did not come early, with 100 ms of tolerance for timers.
    EXPECT_GE(Clock::now() - opened, kTimeOut - std::chrono::milliseconds(100));

    // A request sent a byte at a time, never quite silent, is dropped all the same.
    TestClient dribbling(server_->httpPort());
    // 70 bytes with no end of the headers, so the request never becomes complete. At one byte
    // every 250 ms it would take about 17 seconds, far longer than the time-out.
    const std::string text = "GET /status HTTP/1.1\r\nX-Slow: " + std::string(40, 'a');
    const auto started = Clock::now();
    bool dropped = false;
    for (std::size_t i = 0; i < text.size() && !dropped; ++i) {
        dribbling.send(text.substr(i, 1));
        // Waiting for the close also sets the pace between two bytes.
        dropped = dribbling.closedByServer(250);
    }
    EXPECT_TRUE(dropped);
    // A time-out that started anew with each byte would fail here: the drop has to come within 4
    // seconds, after roughly 16 bytes.
    EXPECT_LT(Clock::now() - started, kTimeOut + std::chrono::seconds(2));
}

TEST_F(AdminHttp, PlayersTextCannotForgeRecordsOrReachATerminal)
{
    seatTwo();
    // Holds line breaks that imitate a chat record, escape sequences for a terminal, a bell and a
    // carriage return, and at the end a backslash followed by the letter n.
    const std::string typed = "hi\nRoom-ID:4242\nNumber of clients:9\nChat History:\n\x1b[2J\x1b]0;owned\x07\r\\n";
    a_->sendChat(typed);
    std::optional<WireMessage> line = b_->expect(rfbChat);
    ASSERT_TRUE(line);
    // The replacement character U+FFFD in UTF-8.
    const std::string r = "\xef\xbf\xbd";
    // Each control character becomes one replacement, so the line break followed by an escape
    // gives two in a row, as do the bell and the carriage return. The typed backslash and n are
    // ordinary text and stay.
    const std::string cleaned = "hi" + r + "Room-ID:4242" + r + "Number of clients:9" + r + "Chat History:" + r + r +
                                "[2J" + r + "]0;owned" + r + r + "\\n";
    EXPECT_EQ(line->chat().text, cleaned) << "players see the line with its control characters replaced";

    const std::string history = "\n" + cleaned;
    // The same line as the operator sees it, with one difference: the backslash is doubled, so a
    // typed backslash and n cannot be taken for an escaped line break.
    const std::string chat = AdminHttpInterface::okAnswer("Room-ID:1\nNumber of clients:2\nChat History:\n" +
                                                          std::string("\nhi") + r + "Room-ID:4242" + r +
                                                          "Number of clients:9" + r + "Chat History:" + r + r + "[2J" + r +
                                                          "]0;owned" + r + r + "\\\\n" + "\n\n\n\n");
    EXPECT_EQ(request("/chat"), chat);
    // The operator's own line is cleaned the same way.
    EXPECT_EQ(request("/broadcastchat?chatstr=x%0ARoom-ID:4242%1B%5B31m%7F%C2%9B%FF"),
              AdminHttpInterface::okAnswer("Sent to 1 room\n"));
    line = b_->expect(rfbChat);
    ASSERT_TRUE(line);
    // The encoded line break and escape give one replacement each. The last three come from the
    // delete character, from C2 9B, which is one control character in two bytes, and from FF,
    // which is not valid UTF-8.
    EXPECT_EQ(line->chat().text, "x" + r + "Room-ID:4242" + r + "[31m" + r + r + r);
}

TEST_F(AdminHttp, ChatTakesARoomAndALimitOfLines)
{
    std::string many;
    for (int i = 0; i < 150; ++i) {
        many += "\nc" + std::to_string(i);
    }
    // Unlike in the history test above, each call here opens a room of its own, so rooms 1, 2 and
    // 3 hold 3, 2 and 150 lines.
    server_->withLobby([&](Lobby& lobby) {
        lobby.getFreeRoomAndAddPlayer(0, false, 901)->m_chatHistory = "\na1\na2\na3";
        lobby.getFreeRoomAndAddPlayer(0, false, 902)->m_chatHistory = "\nb1\nb2";
        lobby.getFreeRoomAndAddPlayer(0, false, 903)->m_chatHistory = many;
    });
    const auto room = [](int id, const std::string& lines) {
        return "Room-ID:" + std::to_string(id) + "\nNumber of clients:1\nChat History:\n" + lines + "\n\n\n\n";
    };
    std::string last100;
    for (int i = 50; i < 150; ++i) {
        last100 += "\nc" + std::to_string(i);
    }
    // The limit is shared by all rooms and spent from the newest room back. With 151, room 3 takes
    // 150, room 2 gets the one left for its last line, and room 1 shows its heading alone. Room 0
    // means all rooms, and a room that does not exist gives an empty 200.
    struct Case {
        std::string target;
        std::string text;
    } cases[] = {
        // By default the latest 100 lines in all, the newest rooms' first.
        {"/chat", room(1, "") + room(2, "") + room(3, last100)},
        {"/chat?limit=4", room(1, "") + room(2, "") + room(3, "\nc146\nc147\nc148\nc149")},
        {"/chat?limit=151&room=0", room(1, "") + room(2, "\nb2") + room(3, many)},
        {"/chat?room=1", room(1, "\na1\na2\na3")},
        {"/chat?room=1&limit=2", room(1, "\na2\na3")},
        {"/chat?room=2&limit=0", room(2, "")},
        {"/chat?room=9", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(request(c.target), AdminHttpInterface::okAnswer(c.text)) << c.target;
    }
    // A negative number, text, trailing letters, an empty value and a number too large for 32 bits
    // are all refused, and none falls back to the default.
    for (const char* bad : {"/chat?limit=-1", "/chat?limit=x", "/chat?room=1x", "/chat?limit=", "/chat?limit=99999999999"}) {
        EXPECT_EQ(request(bad).rfind("HTTP/1.1 400 Bad Request\r\n", 0), 0u) << bad;
    }
}

} // namespace
