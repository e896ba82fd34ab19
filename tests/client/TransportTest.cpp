/*
 * Exercises two transports through the same calls, open, queue, poll and close: one over a
 * loopback TCP socket with a fake server at the other end, one over an in-memory pipe. The calls
 * answer with an IoResult instead of waiting, so the TCP tests repeat open or poll until the
 * wanted result comes. The pipe tests hold both ends in one process and can check the result of a
 * single call.
 */
#include "client/FakeServer.h"
#include "net/MemoryPipe.h"
#include "net/StreamTransport.h"
#include "net/TcpTransport.h"
#include "util/ServerLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace clienttest;
using namespace std::chrono_literals;

namespace {

// Polls until `done` holds or a second passes, as the frame loop would.
template <typename Done>
bool polling(Done done)
{
    return eventually(done, 1000ms);
}

TEST(TcpTransportTest, ConnectsWithoutBlockingAndMovesBytesBothWays)
{
    FakeServer server;
    TcpTransport transport("127.0.0.1", server.port());
    IoResult opened = transport.open();
    // Both answers are right, because a loopback connect may finish within the call or still be
    // under way.
    EXPECT_TRUE(opened == IoResult::NotReady || opened == IoResult::Done);
    ASSERT_TRUE(polling([&] { return transport.open() == IoResult::Done; }));
    ASSERT_TRUE(server.accept());
    EXPECT_GE(transport.descriptor(), 0);

    std::vector<char> received;
    EXPECT_EQ(transport.poll(received), IoResult::NotReady) << "nothing either way";
    transport.queue("hello", 5);
    transport.queue(" you", 4);
    // One poll sends both queued pieces in order, so the server reads 5 + 4 = 9 bytes as one run.
    // Done here reports progress although nothing was received.
    EXPECT_EQ(transport.poll(received), IoResult::Done);
    EXPECT_EQ(server.read(9), Bytes({'h', 'e', 'l', 'l', 'o', ' ', 'y', 'o', 'u'}));
    server.send(Bytes{'o', 'k'});
    ASSERT_TRUE(polling([&] {
        transport.poll(received);
        return received.size() >= 2;
    }));
    EXPECT_EQ(std::string(received.begin(), received.end()), "ok");

    server.send(Bytes{'!'});
    server.closeClient();
    // poll adds to the vector, so without this the last check would see "ok!" instead of "!".
    received.clear();
    ASSERT_TRUE(polling([&] { return transport.poll(received) == IoResult::Disconnected; }));
    EXPECT_EQ(std::string(received.begin(), received.end()), "!") << "what came before the end is kept";
    transport.close();
    transport.close();
    EXPECT_EQ(transport.poll(received), IoResult::Disconnected);
}

TEST(TcpTransportTest, AConnectThatCannotSucceedFailsWithoutWaiting)
{
    ServerLog::setLogLevel(0);
    FakeServer server;
    // With the listener gone its port refuses connects, which gives the first case below.
    server.stopListening();
    struct Case {
        const char* what;
        std::string host;
        int port;
    };
    for (const Case& c : std::vector<Case>{{"nothing listens", "127.0.0.1", server.port()},
                                           {"a name that cannot be resolved", "", 5002},
                                           {"no port", "127.0.0.1", 0}}) {
        SCOPED_TRACE(c.what);
        TcpTransport transport(c.host, c.port);
        EXPECT_TRUE(polling([&] { return transport.open() == IoResult::Error; }));
        EXPECT_EQ(transport.open(), IoResult::Error) << "a failed transport stays failed";
        std::vector<char> received;
        EXPECT_EQ(transport.poll(received), IoResult::Error);
    }
}

TEST(TcpTransportTest, AConnectStillUnderWayAtItsTimeLimitFails)
{
    // A listener whose backlog is full leaves the next connect pending.
    FakeServer server;
    std::vector<std::unique_ptr<TcpTransport>> filling;
    for (int i = 0; i < 64; ++i) {
        // The transports stay in the vector so that their sockets remain open; the server accepts
        // none of them, and they go on filling the backlog.
        filling.push_back(std::make_unique<TcpTransport>("127.0.0.1", server.port()));
        filling.back()->open();
    }
    // 50 ms is far below the second that polling allows, so the transport's own limit ends the
    // wait.
    TcpTransport late("127.0.0.1", server.port(), 50ms);
    IoResult opened = late.open();
    if (opened == IoResult::Done) {
        GTEST_SKIP() << "this system completes every loopback connect at once";
    }
    EXPECT_TRUE(polling([&] { return late.open() != IoResult::NotReady; }));
    EXPECT_EQ(late.open(), IoResult::Error);
}

TEST(StreamTransportTest, OpensAtOnceAndMovesBytesThroughThePair)
{
    auto [mine, theirs] = MemoryPipe::make();
    StreamTransport transport(mine);
    EXPECT_EQ(transport.open(), IoResult::Done);
    std::vector<char> received;
    EXPECT_EQ(transport.poll(received), IoResult::NotReady);
    transport.queue("abc", 3);
    EXPECT_EQ(transport.poll(received), IoResult::Done);
    char out[8];
    std::size_t got = 0;
    ASSERT_EQ(theirs->read(out, sizeof out, got), IoResult::Done);
    EXPECT_EQ(std::string(out, got), "abc");
    theirs->write("xy", 2);
    theirs->close();
    // Bytes and the end of the stream arrive in the same poll: the result is Disconnected, yet
    // "xy" has been delivered.
    EXPECT_EQ(transport.poll(received), IoResult::Disconnected);
    EXPECT_EQ(std::string(received.begin(), received.end()), "xy");
    transport.close();
    EXPECT_EQ(transport.poll(received), IoResult::Disconnected);
}

TEST(StreamTransportTest, WithoutAStreamItFailsToOpen)
{
    StreamTransport transport(nullptr);
    EXPECT_EQ(transport.open(), IoResult::Error);
}

} // namespace
