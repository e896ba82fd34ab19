/*
 * Runs a WebDoor on a loopback port and works it from both ends: a raw socket client sends HTTP
 * and WebSocket frames, and the ByteStream handed to the fixture's receiver is read and written as
 * the game server would do it. Streams are picked by index, so the order in which clients upgrade
 * decides which stream belongs to which client. Nothing here pumps the door, so its effects are
 * awaited with time limits. Tests that look for log lines set the log level first and capture
 * stderr around the bad traffic.
 */
#include "DoorFixture.h"

#include "util/ServerLog.h"
#include "webdoor/WebDoorLog.h"
#include "webdoor/WebSocketStream.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <poll.h>

#include <string>
#include <vector>

namespace {

// The RFB protocol's version greeting, 12 bytes long. The fragment test sends it as 7 and 5 bytes.
const std::string kVersion = "RFB 003.008\n";

} // namespace

TEST_F(DoorTest, BinaryMessagesCarryTheProtocolBytesBothWays)
{
    startDoor();
    auto client = player();
    auto stream = receiver.stream(0);
    ASSERT_NE(stream, nullptr);

    ASSERT_TRUE(client->sendFrame(WsTestClient::kBinary, kVersion));
    EXPECT_EQ(readStream(*stream, kVersion.size()), kVersion);

    // Each write goes out as one binary message of its own.
    ASSERT_EQ(stream->write(kVersion.data(), kVersion.size()), IoResult::Done);
    // The length is given explicitly because the data holds zero bytes, where a C string would
    // end.
    ASSERT_EQ(stream->write("\x0b\0\0\0\0\0\0\0", 8), IoResult::Done);
    // Both writes are made before either is read, so output joined on the way would show up as one
    // message of 20 bytes instead of 12 and 8.
    auto first = client->readFrame();
    auto second = client->readFrame();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->opcode, WsTestClient::kBinary);
    EXPECT_EQ(first->payload, kVersion);
    EXPECT_EQ(second->opcode, WsTestClient::kBinary);
    EXPECT_EQ(second->payload, std::string("\x0b\0\0\0\0\0\0\0", 8));
}

TEST_F(DoorTest, AFragmentedMessageArrivesWholeAndPingsAreAnswered)
{
    startDoor();
    auto client = player();
    auto stream = receiver.stream(0);
    ASSERT_NE(stream, nullptr);

    ASSERT_TRUE(client->sendFrame(WsTestClient::kBinary, "RFB 003", false));
    // WebSocket allows control frames between the fragments of a message. The ping has to be
    // answered with its own payload, and none of it may end up among the stream's bytes.
    ASSERT_TRUE(client->sendFrame(WsTestClient::kPing, "are you there"));
    ASSERT_TRUE(client->sendFrame(WsTestClient::kContinuation, ".008\n", true));
    auto pong = client->readFrame();
    ASSERT_TRUE(pong);
    EXPECT_EQ(pong->opcode, WsTestClient::kPong);
    EXPECT_EQ(pong->payload, "are you there");
    EXPECT_EQ(readStream(*stream, kVersion.size()), kVersion);
}

TEST_F(DoorTest, EitherEndClosingEndsTheOther)
{
    startDoor();
    auto leaving = player();
    auto closedByServer = player();
    // The first player's stream is expected at index 0 and the second's at 1, so the two have to
    // connect in this order.
    auto leavingStream = receiver.stream(0);
    auto serverStream = receiver.stream(1);
    ASSERT_TRUE(leavingStream && serverStream);

    ASSERT_TRUE(leaving->sendFrame(WsTestClient::kBinary, "last words"));
    // Drops the socket without sending a close frame, so the door learns of the end from the
    // connection alone.
    leaving->close();
    // What came before the end is still read, then the end.
    EXPECT_EQ(readStream(*leavingStream, 10), "last words");
    EXPECT_TRUE(streamEnded(*leavingStream));
    EXPECT_EQ(leavingStream->write("x", 1), IoResult::Disconnected);

    serverStream->close();
    // 1000 is the WebSocket code for a normal closure.
    EXPECT_EQ(closedByServer->readCloseCode(), 1000);
    // The second client has read the close frame but not answered it, so its connection may still
    // be counted or already be gone. One and none are both accepted.
    EXPECT_TRUE(eventually([&] { return m_door->openConnections() == 1; }) || m_door->openConnections() == 0);
}

// Each case is sent on a connection of its own after a good message; the connection must be
// closed with the level-1 line, its stream must end, and the door must go on serving.
TEST_F(DoorTest, BadInputClosesTheConnectionWithALevelOneLine)
{
    // masked and rsv apply to each frame of the case, and line is the text that the captured log
    // has to contain.
    struct Case {
        const char* name;
        std::vector<WsTestClient::Frame> frames;
        bool masked;
        int rsv;
        const char* line;
    };
    const std::string big(10001, 'x');
    // Each half is shorter than the message above, and only together do they make 12000 bytes, so
    // the limit has to hold for the joined message too.
    const std::string half(6000, 'y');
    // The protocol reserves opcode 3, requires a client to mask its frames and forbids splitting a
    // ping. An rsv of 4 sets the first reserved bit, which is allowed only after an extension was
    // agreed on.
    const std::vector<Case> cases = {
        {"text frame", {{WsTestClient::kText, true, "hello"}}, true, 0, WebDoorLog::kTextFrame},
        {"over the largest message", {{WsTestClient::kBinary, true, big}}, true, 0, WebDoorLog::kTooBig},
        {"fragments over the largest message",
         {{WsTestClient::kBinary, false, half}, {WsTestClient::kContinuation, true, half}}, true, 0, WebDoorLog::kTooBig},
        {"continuation with no start", {{WsTestClient::kContinuation, true, "ab"}}, true, 0, WebDoorLog::kMalformed},
        {"new message inside a fragmented one",
         {{WsTestClient::kBinary, false, "a"}, {WsTestClient::kBinary, true, "b"}}, true, 0, WebDoorLog::kMalformed},
        {"fragmented ping", {{WsTestClient::kPing, false, "x"}}, true, 0, WebDoorLog::kMalformed},
        {"unknown opcode", {{3, true, "ab"}}, true, 0, WebDoorLog::kMalformed},
        {"unmasked frame", {{WsTestClient::kBinary, true, "ab"}}, false, 0, WebDoorLog::kMalformed},
        {"reserved bits", {{WsTestClient::kBinary, true, "ab"}}, true, 4, WebDoorLog::kMalformed},
    };
    ServerLog::setLogLevel(LOGLEVEL_ERROR);
    startDoor();
    // Each turn of the loop makes one upgrade, so this counts the streams handed over. After the
    // loop it is the index of the next player's stream.
    std::size_t index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto client = player();
        auto stream = receiver.stream(index++);
        ASSERT_NE(stream, nullptr);
        ASSERT_TRUE(client->sendFrame(WsTestClient::kBinary, "ok"));
        // Once "ok" has come through, the connection is known to work, so the end that follows is
        // due to the bad frames.
        EXPECT_EQ(readStream(*stream, 2), "ok");
        // What the door logs is taken apart from the test's own output.
        testing::internal::CaptureStderr();
        for (const auto& frame : c.frames) {
            // The result is ignored because the door may cut the connection after the first bad
            // frame, and sending the next one may then fail.
            client->sendFrame(frame.opcode, frame.payload, frame.fin, c.masked, c.rsv);
        }
        // All three waits finish before the capture does, which gives the door time to write its
        // line. closedByServer also answers the door's close frame, so the connection can be
        // released.
        const bool ended = client->closedByServer();
        const bool streamEnd = streamEnded(*stream);
        const bool released = eventually([&] { return m_door->openConnections() == 0; });
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(ended);
        EXPECT_TRUE(streamEnd);
        EXPECT_TRUE(released);
        EXPECT_NE(log.find(c.line), std::string::npos) << log;
    }
    // Still serving.
    auto after = player();
    ASSERT_TRUE(after->sendFrame(WsTestClient::kBinary, "still here"));
    EXPECT_EQ(readStream(*receiver.stream(index), 10), "still here");
}

TEST_F(DoorTest, TheUpgradeNeedsThePlayPathAndThePagesOwnOrigin)
{
    struct Case {
        std::string path;
        std::string origin;
        int status;
    };
    WebDoorSettings settings;
    settings.allowedOrigins = "https://cribbage.example.org, http://localhost:8080";
    startDoor(settings);
    // The door picks its port when it starts, so the page's own origin, and with it the table of
    // cases, can be built only afterwards.
    const std::string own = "127.0.0.1:" + std::to_string(m_port);
    // An origin passes if its host and port are those of the request, with http or https, or if it
    // is on the list, whatever its case. Another port, "null", or a host that merely begins like
    // the right one gets 403. A different path gets 404 even from a good origin, and a trailing
    // slash makes the path different.
    const std::vector<Case> cases = {
        {"/play", "http://" + own, 101},
        {"/play?x=1", "http://" + own, 101},
        {"/play", "https://" + own, 101},
        {"/play", "https://cribbage.example.org", 101},
        {"/play", "HTTP://LOCALHOST:8080", 101},
        {"/play", "", 403},
        {"/play", "null", 403},
        {"/play", "http://evil.example", 403},
        {"/play", "http://" + own + ".evil.example", 403},
        {"/play", "http://localhost:8081", 403},
        {"/other", "http://" + own, 404},
        {"/play/", "http://" + own, 404},
    };
    int upgraded = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " from " + c.origin);
        WsTestClient client;
        ASSERT_TRUE(client.connect(m_port));
        // An empty origin leaves the Origin header out altogether.
        EXPECT_EQ(client.upgrade(m_port, c.path, c.origin), c.status);
        upgraded += c.status == 101;
    }
    // Five cases expect 101, and the receiver must hold just as many streams: a refused upgrade
    // hands over nothing.
    EXPECT_EQ(receiver.count(), static_cast<std::size_t>(upgraded));
    // A plain request for the WebSocket's path is told to upgrade.
    const std::string answer = httpExchange(m_port, "GET /play HTTP/1.1\r\nHost: " + own + "\r\n\r\n");
    EXPECT_EQ(statusOf(answer), 426);
}

TEST_F(DoorTest, ABrowserThatFloodsOrDoesNotReadIsCutOff)
{
    ServerLog::setLogLevel(LOGLEVEL_ERROR);
    startDoor();
    // Sends, but the server never reads its stream.
    auto flooding = player();
    auto floodStream = receiver.stream(0);
    // Never reads what the server sends.
    WsTestClient deaf;
    // The small receive buffer fills early, so the door's output backs up instead of disappearing
    // into the kernel.
    ASSERT_TRUE(deaf.connect(m_port, 4096));
    ASSERT_EQ(deaf.upgrade(m_port), 101);
    auto deafStream = receiver.stream(1);

    testing::internal::CaptureStderr();
    const std::string chunk(9000, 'f');
    // The bound lets the payload pass the limit by more than one chunk. With a limit of 20000,
    // say, four chunks or 36000 bytes would go out.
    for (std::size_t sent = 0; sent <= WebSocketStream::kMaxUnread + chunk.size(); sent += chunk.size()) {
        // A failed send means that the door has already cut the connection, which is what the test
        // is after.
        if (!flooding->sendFrame(WsTestClient::kBinary, chunk)) {
            break;
        }
    }
    const bool floodEnded = flooding->closedByServer();
    // streamEnded reads away what had piled up, so it may run only after the flood; reading
    // earlier would keep the backlog from forming.
    const bool floodStreamEnded = streamEnded(*floodStream);
    const std::string state(1000, 's');
    // Each poll adds 1000 bytes and then looks for the end. With 5 ms between polls, ten seconds
    // allow about 2000 writes, or 2 MB, which has to be enough to fill the kernel's buffers and
    // the door's own backlog.
    const bool deafEnded = eventually(
        [&] {
            deafStream->write(state.data(), state.size());
            char c;
            std::size_t n;
            return deafStream->read(&c, 1, n) == IoResult::Disconnected;
        },
        10000);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(floodEnded);
    EXPECT_TRUE(floodStreamEnded);
    EXPECT_TRUE(deafEnded);
    EXPECT_NE(log.find(WebDoorLog::kInputBacklog), std::string::npos) << log;
    EXPECT_NE(log.find(WebDoorLog::kOutputBacklog), std::string::npos) << log;
}

// A thousand upgrades at once against a door that holds a hundred: the rest are refused, the
// game already going on keeps going, and once they are gone the door takes new players.
TEST_F(DoorTest, AThousandUpgradesAtOnceLeaveTheDoorServing)
{
    // Both ends of each connection live in this process, so a thousand clients can need about two
    // thousand descriptors. The soft limit is raised as far as the hard limit permits, up to 8192.
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_cur < 4096 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 8192);
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    // Has to come before the first player: the receiver looks at this setting when it adopts a
    // stream, so one adopted earlier would not echo.
    receiver.echo();
    WebDoorSettings settings;
    settings.maxConnections = 100;
    ServerLog::setLogLevel(0);
    startDoor(settings);
    auto playing = player();

    constexpr int kAttempts = 1000;
    std::vector<std::unique_ptr<WsTestClient>> crowd = upgradeCrowd(m_port, kAttempts);
    // upgradeCrowd stops at the first connect that fails, so a shorter crowd means that not all
    // attempts were made.
    ASSERT_EQ(crowd.size(), static_cast<std::size_t>(kAttempts));
    // The game goes on meanwhile.
    ASSERT_TRUE(playing->sendFrame(WsTestClient::kBinary, "my move"));
    // None of the crowd's answers has been read yet, so this echo has to come back while the door
    // may still be busy with them.
    auto echoed = playing->readFrame(5000);
    ASSERT_TRUE(echoed);
    EXPECT_EQ(echoed->payload, "my move");

    const CrowdTally tally = tallyCrowd(crowd, 5000);
    // A client that got neither a 101 nor an end of its connection in time is in neither count, so
    // the sum shows that nobody was left hanging.
    EXPECT_EQ(tally.upgraded + tally.refused, kAttempts);
    // The first player holds one of the hundred places, which leaves 99.
    EXPECT_LE(tally.upgraded, 99);
    EXPECT_GT(tally.upgraded, 0);
    // Destroying the clients closes their sockets, after which only the first player should be
    // counted.
    crowd.clear();
    EXPECT_TRUE(eventually([&] { return m_door->openConnections() == 1; }, 10000));

    auto late = player();
    ASSERT_TRUE(late->sendFrame(WsTestClient::kBinary, "hello"));
    auto answer = late->readFrame();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->payload, "hello");
    // The level outlasts the test, so those that follow would otherwise run at 0.
    ServerLog::setLogLevel(LOGLEVEL_ERROR);
}

TEST_F(DoorTest, StoppingTheDoorEndsEveryStream)
{
    startDoor();
    auto client = player();
    auto stream = receiver.stream(0);
    ASSERT_NE(stream, nullptr);
    m_door->stop();
    // The short limit demands that the stream is at its end practically as soon as stop returns.
    EXPECT_TRUE(streamEnded(*stream, 100));
    EXPECT_EQ(stream->write("x", 1), IoResult::Disconnected);
    EXPECT_TRUE(client->closedByServer());
    // The door is destroyed while the test and the receiver still hold the stream.
    m_door.reset();
    // A stream outliving its door stays safe to use.
    stream->close();
}

TEST(WebDoor, APortInUseIsReportedNotFatal)
{
    WebDoorSettings settings;
    settings.address = "127.0.0.1";
    WebDoor first(settings, [](std::shared_ptr<ByteStream>, const std::string&) {});
    ASSERT_TRUE(first.start());
    // The first door goes on listening on this port, so the second cannot bind it.
    settings.port = first.port();
    WebDoor second(settings, [](std::shared_ptr<ByteStream>, const std::string&) {});
    EXPECT_FALSE(second.start());
    EXPECT_EQ(second.port(), -1);
    settings.address = "not an address";
    settings.port = 0;
    WebDoor third(settings, [](std::shared_ptr<ByteStream>, const std::string&) {});
    EXPECT_FALSE(third.start());
}

TEST_F(DoorTest, TheSiteIsServedOnTheSamePort)
{
    char pattern[] = "/tmp/webdoor-site-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string scratch = pattern;
    ASSERT_EQ(mkdir((scratch + "/site").c_str(), 0755), 0);
    std::ofstream(scratch + "/site/index.html") << std::string(3000, 'm');
    std::ofstream(scratch + "/secret.txt") << "the secret";
    WebDoorSettings settings;
    settings.root = scratch + "/site";
    startDoor(settings);
    const std::string host = "Host: 127.0.0.1:" + std::to_string(m_port) + "\r\n";

    const std::string page = httpExchange(m_port, "GET / HTTP/1.1\r\n" + host + "Accept-Encoding: gzip\r\n\r\n");
    EXPECT_EQ(statusOf(page), 200);
    EXPECT_EQ(headerOf(page, "Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(headerOf(page, "Content-Encoding"), "gzip");
    // The length has to count the packed bytes that are sent, not the page's 3000.
    EXPECT_EQ(headerOf(page, "Content-Length"), std::to_string(bodyOf(page).size()));
    EXPECT_LT(bodyOf(page).size(), 200u);

    const std::string head = httpExchange(m_port, "HEAD /index.html HTTP/1.1\r\n" + host + "\r\n");
    EXPECT_EQ(statusOf(head), 200);
    EXPECT_EQ(headerOf(head, "Content-Length"), "3000");
    EXPECT_TRUE(bodyOf(head).empty());

    for (const char* target : {"/../secret.txt", "/%2e%2e/secret.txt", "/..%2fsecret.txt", "/%00"}) {
        SCOPED_TRACE(target);
        // The target is written into the request line as it stands, so the door sees the dot
        // segments and escapes exactly as listed.
        const std::string answer = httpExchange(m_port, std::string("GET ") + target + " HTTP/1.1\r\n" + host + "\r\n");
        EXPECT_NE(statusOf(answer), 200);
        EXPECT_EQ(answer.find("the secret"), std::string::npos);
    }
    std::filesystem::remove_all(scratch);
}
