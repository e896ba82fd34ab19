#include "net/MsgType.h"
#include "net/RfbChatMsgClass.h"
#include "net/RfbClientInfo.h"
#include "net/RfbProtocol.h"
#include "net/SendException.h"
#include "net/SocketClient.h"
#include "util/WireBytes.h"
#include "util/ServerLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Polls a condition that another thread makes true; fails the test after two seconds.
bool eventually(const std::function<bool()>& condition)
{
    auto deadline = std::chrono::steady_clock::now() + 2s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

std::vector<char> bytes(std::initializer_list<int> values)
{
    std::vector<char> v;
    for (int x : values) {
        v.push_back(static_cast<char>(x));
    }
    return v;
}

std::vector<char> withLength(int type, int header, int payload)
{
    std::vector<char> m(static_cast<std::size_t>(header + std::max(payload, 0)), 'q');
    std::fill(m.begin(), m.begin() + header, 0);
    m[0] = static_cast<char>(type);
    WireBytes::putInt32(&m[4], payload);
    return m;
}

bool descriptorIsOpen(int fd)
{
    return fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

// A listening socket on 127.0.0.1 at a port the system picked, and connections to it.
class Loopback : public testing::Test {
protected:
    void SetUp() override
    {
        ServerLog::setLogLevel(LOGLEVEL_ERROR);
        listener.Create();
        ASSERT_TRUE(listener.Bind(0, true));
        ASSERT_TRUE(listener.Listen());
        port = listener.localPort();
        ASSERT_GT(port, 0);
    }

    void TearDown() override
    {
        ServerLog::setLogLevel(LOGLEVEL_ERROR);
        SocketClient::setSyncCheckPause(1000ms);
    }

    std::unique_ptr<SocketClient> connectClient()
    {
        auto c = std::make_unique<SocketClient>();
        c->Create();
        testing::internal::CaptureStderr();
        bool ok = c->Connect("127.0.0.1", port);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(ok) << err;
        return c;
    }

    // The server side of a connection with its reader and writer threads.
    std::shared_ptr<SocketClient> acceptServerSide()
    {
        int error = -1;
        auto s = listener.Accept(&error);
        EXPECT_NE(s, nullptr);
        EXPECT_EQ(error, 0);
        return s;
    }

    // The server side as a bare descriptor, for tests of the blocking operations.
    int acceptRaw() { return ::accept(listener.socketFd, nullptr, nullptr); }

    void send(SocketClient& c, const std::vector<char>& m)
    {
        ASSERT_EQ(c.sendExact(m.data(), static_cast<int>(m.size())), static_cast<int>(m.size()));
    }

    void sendVersion(SocketClient& c)
    {
        std::string v = RfbProtocol::versionMessage();
        send(c, std::vector<char>(v.begin(), v.end()));
    }

    std::vector<char> take(SocketClient& s, int n)
    {
        std::vector<char> out(static_cast<std::size_t>(n));
        EXPECT_TRUE(eventually([&] { return s.readQueue.size() >= n; })) << "queue " << s.readQueue.size();
        s.readExactSafe(out.data(), n);
        return out;
    }

    SocketClient listener;
    int port = 0;
};

} // namespace

TEST_F(Loopback, ReadExactOfZeroBytesReturnsAtOnce)
{
    EXPECT_EQ(SocketClient::readExact(-1, nullptr, 0), 0);
    auto client = connectClient();
    char b[1];
    EXPECT_EQ(client->readExact(b, 0), 0);
}

TEST_F(Loopback, PeerClosingAfterFiveOfEightBytesThrowsWithTheDescriptor)
{
    auto client = connectClient();
    int raw = acceptRaw();
    ASSERT_GE(raw, 0);
    send(*client, bytes({1, 2, 3, 4, 5}));
    client->Close();
    client.reset();

    char b[8];
    try {
        SocketClient::readExact(raw, b, 8);
        ADD_FAILURE() << "no exception";
    } catch (const SendException& e) {
        EXPECT_EQ(e.getSocket(), raw);
        EXPECT_STREQ(e.what(), "Error thrown while Send");
    }
    ::close(raw);
}

TEST_F(Loopback, BlockingSendAndReadMoveExactBytes)
{
    auto client = connectClient();
    int raw = acceptRaw();
    ASSERT_GE(raw, 0);
    std::vector<char> big(5000);
    for (std::size_t i = 0; i < big.size(); ++i) {
        big[i] = static_cast<char>(i * 7);
    }
    EXPECT_EQ(SocketClient::sendExact(raw, big.data(), 5000), 5000);
    EXPECT_EQ(SocketClient::sendExact(raw, nullptr, 5), 0);
    EXPECT_EQ(SocketClient::sendExact(raw, big.data(), 0), 0);
    std::vector<char> got(5000);
    EXPECT_EQ(client->readExact(got.data(), 5000), 5000);
    EXPECT_EQ(got, big);

    ::close(raw);
    // A send to a peer that has gone fails with a negative count, never an exception or SIGPIPE.
    EXPECT_TRUE(eventually([&] { return client->sendExact(big.data(), 5000) < 0; }));
}

TEST_F(Loopback, ReaderThreadQueuesEveryClientMessageWhole)
{
    auto client = connectClient();
    auto server = acceptServerSide();
    ASSERT_TRUE(server->connected);

    testing::internal::CaptureStdout();
    RfbClientInfo me(5, "Al", "fbid", 3);
    testing::internal::GetCapturedStdout();
    std::vector<char> identity(48);
    identity[0] = rfbClientIdentity;
    WireBytes::putInt32(&identity[4], sz_rfbClientID);
    me.getInBuff(&identity[8], 40);
    RfbChatMsgClass chat;
    chat.text = "hi";
    std::vector<char> chatMsg(19);
    ASSERT_EQ(chat.getInBuff(chatMsg.data(), 19), 19);

    const std::vector<std::vector<char>> messages = {
        bytes({11, 0, 0, 0, 0, 0, 0, 0}),
        identity,
        bytes({15, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, -8, -1, -1, -1, 33, 1, 1}),
        bytes({16, 0, 0, 0, 0, 0, 0, 0}),
        withLength(17, 12, 0),
        withLength(17, 12, 3),
        bytes({19, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0}),
        chatMsg,
        withLength(23, 16, 1000),
    };
    sendVersion(*client);
    for (const auto& m : messages) {
        send(*client, m);
    }

    std::vector<char> version = take(*server, 12);
    EXPECT_TRUE(RfbProtocol::isSameVersion(version.data()));
    for (const auto& m : messages) {
        EXPECT_EQ(take(*server, static_cast<int>(m.size())), m);
    }
    server->Close();
}

TEST_F(Loopback, OverLongChatIsConsumedAndDroppedAndTheNextMessageArrives)
{
    auto client = connectClient();
    auto server = acceptServerSide();
    sendVersion(*client);
    send(*client, withLength(23, 16, 1001));
    std::vector<char> ping = bytes({11, 0, 0, 0, 0, 0, 0, 0});
    send(*client, ping);
    take(*server, 12);
    EXPECT_EQ(take(*server, 8), ping);
    EXPECT_EQ(server->readQueue.size(), 0);
    EXPECT_TRUE(server->connected);
    server->Close();
}

TEST_F(Loopback, BadTypesAndLengthsCloseTheConnection)
{
    struct Case {
        const char* what;
        std::vector<char> message;
        const char* log;
    };
    const Case cases[] = {
        {"game state from a client", withLength(13, 23, 0),
         "SocketClient::readThreadLooop::got default message"},
        {"unassigned type", bytes({20, 0, 0, 0, 0, 0, 0, 0}),
         "SocketClient::readThreadLooop::got default message"},
        {"negative payload length", withLength(12, 8, -40), "SocketClient::readThreadLooop::bad payload length"},
        {"payload past the buffer", withLength(17, 12, 9989),
         "SocketClient::readThreadLooop::bad payload length"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto client = connectClient();
        auto server = acceptServerSide();
        std::weak_ptr<SocketClient> watch = server;
        testing::internal::CaptureStdout();
        sendVersion(*client);
        std::vector<char> head(k.message.begin(), k.message.begin() + std::min<std::size_t>(k.message.size(), 23));
        send(*client, head);
        EXPECT_TRUE(eventually([&] { return !server->connected; }));
        char b[1];
        EXPECT_THROW(client->readExact(b, 1), SendException) << "the client sees the end";
        EXPECT_TRUE(eventually([&] { return watch.use_count() == 1; })) << "both threads ended";
        std::string log = testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find(k.log), std::string::npos) << log;
        EXPECT_EQ(server->readQueue.size(), 0) << "the queue is emptied when the reader stops";
        server.reset();
        EXPECT_TRUE(watch.expired()) << "freed once both threads ended";
    }
}

TEST_F(Loopback, WriteQueueAcceptsWhileItHoldsAtMost9999Bytes)
{
    // A client-side object has no writer thread, so nothing drains its queue.
    auto client = connectClient();
    std::vector<char> big(9999, 'w');
    EXPECT_EQ(client->sendExactSafe(big.data(), 9999), 9999);
    EXPECT_EQ(client->sendExactSafe(big.data(), 1), 1);
    EXPECT_EQ(client->writeQueue.size(), 10000);
    try {
        client->sendExactSafe(big.data(), 1);
        ADD_FAILURE() << "no exception";
    } catch (const SendException& e) {
        EXPECT_EQ(e.getSocket(), client->socketFd);
    }
    EXPECT_EQ(client->writeQueue.size(), 10000);
}

TEST_F(Loopback, SendExactSafeAfterCloseThrowsAtOnce)
{
    auto client = connectClient();
    auto server = acceptServerSide();
    int fd = server->socketFd;
    server->Close();
    EXPECT_FALSE(server->connected);
    char ping[8] = {11};
    try {
        server->sendExactSafe(ping, 8);
        ADD_FAILURE() << "no exception";
    } catch (const SendException& e) {
        EXPECT_EQ(e.getSocket(), fd) << "the exception names the closed client";
    }
    EXPECT_EQ(server->writeQueue.size(), 0);
}

TEST_F(Loopback, WriterSendsInPiecesOfAtMost1000Bytes)
{
    auto client = connectClient();
    auto server = acceptServerSide();
    std::vector<char> block(2500);
    for (std::size_t i = 0; i < block.size(); ++i) {
        block[i] = static_cast<char>(i % 251);
    }
    ServerLog::setLogLevel(LOGLEVEL_DEBUG);
    testing::internal::CaptureStdout();
    server->sendExactSafe(block.data(), 2500);
    std::vector<char> got(2500);
    client->readExact(got.data(), 2500);
    EXPECT_TRUE(eventually([&] { return server->writeQueue.size() == 0; }));
    ServerLog::setLogLevel(LOGLEVEL_ERROR);
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(got, block);

    int pieces = 0;
    for (std::size_t at = log.find("before writing to queue"); at != std::string::npos;
         at = log.find("before writing to queue", at + 1)) {
        ++pieces;
    }
    EXPECT_EQ(pieces, 3) << "1000 + 1000 + 500";
    server->Close();
}

TEST_F(Loopback, WriterWakesAtOnceForEachQueuedMessage)
{
    auto client = connectClient();
    auto server = acceptServerSide();
    // Waiting out the writer's 0.3 s pause would cost these 50 round trips about 7 seconds.
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 50; ++i) {
        char msg[8] = {11, 0, 0, 0, static_cast<char>(i), 0, 0, 0};
        server->sendExactSafe(msg, 8);
        char got[8];
        client->readExact(got, 8);
        ASSERT_EQ(got[4], static_cast<char>(i));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    server->Close();
}

TEST_F(Loopback, ReadExactSafeThrowsAtOnceWhileReadExactSafeSyncWaits)
{
    SocketClient::setSyncCheckPause(40ms);
    auto client = connectClient();
    const unsigned char seven[7] = {1, 2, 3, 4, 5, 6, 7};
    client->readQueue.enqueue(seven, 7);
    char out[8];

    auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(client->readExactSafe(out, 8), SendException);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 40ms);

    start = std::chrono::steady_clock::now();
    EXPECT_THROW(client->readExactSafeSync(out, 8), SendException);
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, 120ms) << "three pauses before the fourth check";
    EXPECT_LT(waited, 1000ms);
    EXPECT_EQ(client->readQueue.size(), 7) << "a failed take leaves the bytes";

    SocketClient::setSyncCheckPause(2000ms);
    std::thread late([&] {
        std::this_thread::sleep_for(20ms);
        const unsigned char eighth[1] = {8};
        client->readQueue.enqueue(eighth, 1);
    });
    EXPECT_EQ(client->readExactSafeSync(out, 8), 8);
    late.join();
    EXPECT_EQ(out[7], 8);

    // Only readExactSafe looks at `connected`.
    client->readQueue.enqueue(seven, 7);
    client->Close();
    EXPECT_THROW(client->readExactSafe(out, 7), SendException);
    EXPECT_EQ(client->readExactSafeSync(out, 7), 7);
}

TEST_F(Loopback, FullReadQueueStopsTheReaderButKeepsTheConnection)
{
    auto client = connectClient();
    auto server = acceptServerSide();
    sendVersion(*client);
    std::vector<char> pings;
    for (int i = 0; i < 1248; ++i) {
        pings.insert(pings.end(), {11, 0, 0, 0, 0, 0, 0, 0});
    }
    send(*client, pings);
    EXPECT_TRUE(eventually([&] { return server->readQueue.size() == 12 + 8 * 1248; }));

    send(*client, bytes({11, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(eventually([&] { return server->readQueue.size() == 0; })) << "past 9999: emptied";
    send(*client, bytes({11, 0, 0, 0, 0, 0, 0, 0}));
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(server->readQueue.size(), 0) << "the reader no longer reads";
    EXPECT_TRUE(server->connected);
    char ping[8] = {11};
    EXPECT_EQ(server->sendExactSafe(ping, 8), 8);
    char got[8];
    client->readExact(got, 8);
    server->Close();
}

TEST_F(Loopback, CloseWakesBothThreadsAndTheLastHolderFreesTheDescriptor)
{
    auto client = connectClient();
    auto server = acceptServerSide();
    sendVersion(*client);
    take(*server, 12);
    int fd = server->socketFd;
    std::weak_ptr<SocketClient> watch = server;

    testing::internal::CaptureStdout();
    ServerLog::setLogLevel(LOGLEVEL_DEBUG);
    server->Close();
    ServerLog::setLogLevel(LOGLEVEL_ERROR);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("closing socket\n"), std::string::npos);
    EXPECT_TRUE(descriptorIsOpen(fd)) << "never closed under a thread that may still use it";
    char b[1];
    EXPECT_THROW(client->readExact(b, 1), SendException) << "the peer sees the end at once";

    server.reset();
    EXPECT_TRUE(eventually([&] { return watch.expired(); }));
    // The last thread to let go runs the destructor; it may still be closing.
    EXPECT_TRUE(eventually([&] { return !descriptorIsOpen(fd); }));
}

TEST_F(Loopback, AConnectionWhosePeerLeftIsFreedWhenTheOwnerLetsGo)
{
    auto client = connectClient();
    auto server = acceptServerSide();
    int fd = server->socketFd;
    std::weak_ptr<SocketClient> watch = server;
    client->Close();
    client.reset();
    EXPECT_TRUE(eventually([&] { return !server->connected; }));
    EXPECT_THROW(server->sendExactSafe("x", 1), SendException);
    EXPECT_TRUE(eventually([&] { return watch.use_count() == 1; })) << "both threads let go";
    server.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(descriptorIsOpen(fd));
}

TEST_F(Loopback, ConnectToAPortWhereNothingListensFailsWithAReason)
{
    SocketClient unused;
    unused.Create();
    ASSERT_TRUE(unused.Bind(0, true));
    int deadPort = unused.localPort();

    SocketClient c;
    c.Create();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(c.Connect("127.0.0.1", deadPort));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(c.connected);
    EXPECT_TRUE(err.find("Error connecting") != std::string::npos ||
                err.find("Error in delayed connection() 111 - Connection refused") != std::string::npos)
        << err;
}

TEST_F(Loopback, ConnectToANameThatCannotBeResolvedFailsSilently)
{
    SocketClient c;
    c.Create();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(c.Connect("no-such-host.invalid", port));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(c.connected);
}

TEST_F(Loopback, ConnectByHostNameAndCloseWithoutASocket)
{
    SocketClient c;
    c.Create();
    testing::internal::CaptureStderr();
    EXPECT_TRUE(c.Connect("localhost", port));
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(c.connected);
    EXPECT_TRUE(c.Shutdown());
    EXPECT_FALSE(c.connected);

    SocketClient none;
    EXPECT_TRUE(none.Close());
    EXPECT_FALSE(none.Bind(0, true));
    EXPECT_FALSE(none.Listen());
    int error = 0;
    EXPECT_EQ(none.Accept(&error), nullptr);
    EXPECT_NE(error, 0);
}

TEST_F(Loopback, ThreadsNeedSharedOwnership)
{
    SocketClient plain;
    EXPECT_FALSE(plain.startReading());
    EXPECT_FALSE(plain.startWriting());
}

TEST_F(Loopback, CloseWhileConnectingStopsTheConnect)
{
    // Six connections nobody accepts fill the backlog of 5, so the next connect hangs.
    std::vector<std::unique_ptr<SocketClient>> waiting;
    for (int i = 0; i < 6; ++i) {
        waiting.push_back(connectClient());
    }
    SocketClient c;
    c.Create();
    std::thread closer([&] {
        std::this_thread::sleep_for(30ms);
        c.Close();
    });
    testing::internal::CaptureStderr();
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(c.Connect("127.0.0.1", port));
    auto took = std::chrono::steady_clock::now() - start;
    testing::internal::GetCapturedStderr();
    closer.join();
    EXPECT_FALSE(c.connected);
    EXPECT_LT(took, 900ms) << "the close cut the one-second wait short";
}

TEST(SocketClientQueues, TakesAreWholeOrThrowWhileTheReaderEmptiesTheQueue)
{
    // The reader thread empties the read queue when it stops, while the server's loop may be
    // between seeing enough bytes and taking them: a take must then fail, never come back short.
    SocketClient::setSyncCheckPause(1ms);
    SocketClient s;
    s.connected = true;
    std::atomic<bool> stop{false};
    std::thread emptier([&] {
        const unsigned char eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        while (!stop) {
            s.readQueue.enqueue(eight, 8);
            s.readQueue.clear();
        }
    });
    int shortTakes = 0;
    for (int i = 0; i < 5000; ++i) {
        char out[8] = {};
        try {
            int got = (i % 2 == 0) ? s.readExactSafe(out, 8) : s.readExactSafeSync(out, 8);
            if (got != 8 || out[7] != 8) {
                ++shortTakes;
            }
        } catch (const SendException&) {
        }
    }
    stop = true;
    emptier.join();
    SocketClient::setSyncCheckPause(1000ms);
    EXPECT_EQ(shortTakes, 0);
}

TEST_F(Loopback, CloseAtAnyStageOfConnectLeavesTheSocketClosed)
{
    std::atomic<bool> accepting{true};
    std::thread acceptor([&] {
        while (accepting) {
            int fd = acceptRaw();
            if (fd < 0) {
                return;
            }
            ::close(fd);
        }
    });
    testing::internal::CaptureStderr();
    for (int round = 0; round < 200; ++round) {
        SocketClient c;
        c.Create();
        std::thread closer([&c, round] {
            std::this_thread::sleep_for(std::chrono::microseconds(round % 50 * 4));
            c.Close();
        });
        c.Connect("127.0.0.1", port);
        closer.join();
        ASSERT_FALSE(c.connected) << "round " << round;
    }
    testing::internal::GetCapturedStderr();
    accepting = false;
    listener.Close();
    acceptor.join();
}
