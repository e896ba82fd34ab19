/*
 * Runs SocketClient over real TCP connections on the loopback interface. The fixture owns a
 * listening socket; a test connects a client to it and, where it needs the other end, accepts that
 * as a bare descriptor and drives it with the static sendExact and readExact. Later tests call
 * Close from a second thread while Connect is running, and check that the socket always ends up
 * closed. Several tests capture stderr, because the reason for a failed connect is reported there
 * and not in the return value.
 */
#include "net/SendException.h"
#include "net/SocketClient.h"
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
    // The steady clock does not jump when the system time is changed, so the wait keeps its
    // length.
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

bool descriptorIsOpen(int fd)
{
    // F_GETFD only reads flags and so leaves the descriptor as it was. Only EBADF means closed;
    // any other error still comes from an open descriptor.
    return fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

// A listening socket on 127.0.0.1 at a port the system picked, and connections to it.
class Loopback : public testing::Test {
protected:
    void SetUp() override
    {
        // Some tests compare captured stderr, so less serious messages are kept out of it.
        ServerLog::setLogLevel(LOGLEVEL_ERROR);
        listener.Create();
        ASSERT_TRUE(listener.Bind(0, true));
        ASSERT_TRUE(listener.Listen());
        // Bind was given port 0, so the real number can only be asked for afterwards.
        port = listener.localPort();
        ASSERT_GT(port, 0);
    }

    // Runs even when a test stops at a failed ASSERT, so a level changed in a test does not leak
    // into the next.
    void TearDown() override { ServerLog::setLogLevel(LOGLEVEL_ERROR); }

    std::unique_ptr<SocketClient> connectClient()
    {
        auto c = std::make_unique<SocketClient>();
        c->Create();
        // Googletest allows one stderr capture at a time, so a test must not call this helper
        // inside a capture of its own.
        testing::internal::CaptureStderr();
        bool ok = c->Connect("127.0.0.1", port);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(ok) << err;
        return c;
    }

    // The server side as a bare descriptor, for tests of the blocking operations.
    int acceptRaw() { return ::accept(listener.socketFd, nullptr, nullptr); }

    void send(SocketClient& c, const std::vector<char>& m)
    {
        // A failed ASSERT here leaves only this helper; the calling test goes on.
        ASSERT_EQ(c.sendExact(m.data(), static_cast<int>(m.size())), static_cast<int>(m.size()));
    }

    SocketClient listener;
    int port = 0;
};

} // namespace

TEST_F(Loopback, ReadExactOfZeroBytesReturnsAtOnce)
{
    // The bad descriptor and the null buffer show that a count of zero is answered before either
    // is used.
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
    // The five bytes reach the peer before the end of the stream does. The read of eight therefore
    // gets 5, still wants 3 and meets the end, which must throw and not return a short count.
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

// The last check repeats its send because the first one after the peer closes can still succeed;
// the error shows only once the peer's reset has come back.
TEST_F(Loopback, BlockingSendAndReadMoveExactBytes)
{
    auto client = connectClient();
    int raw = acceptRaw();
    ASSERT_GE(raw, 0);
    std::vector<char> big(5000);
    for (std::size_t i = 0; i < big.size(); ++i) {
        // As 7 is odd, the pattern repeats only every 256 bytes, so lost or shifted bytes show up
        // in the comparison. Index 37, for example, gives 259, stored as 3.
        big[i] = static_cast<char>(i * 7);
    }
    // One thread works both ends, so the 5000 bytes have to fit in the socket buffers before
    // anything reads them.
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

TEST_F(Loopback, CloseEndsTheConnectionAtOnceAndTheDestructorFreesTheDescriptor)
{
    auto client = connectClient();
    int raw = acceptRaw();
    ASSERT_GE(raw, 0);
    // Kept apart because the client is gone when the descriptor is checked at the end.
    int fd = client->socketFd;

    testing::internal::CaptureStderr();
    ServerLog::setLogLevel(LOGLEVEL_DEBUG);
    client->Close();
    ServerLog::setLogLevel(LOGLEVEL_ERROR);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("closing socket\n"), std::string::npos);
    EXPECT_FALSE(client->connected);
    EXPECT_EQ(client->socketFd, fd) << "a SendException still names the closed connection";
    EXPECT_TRUE(descriptorIsOpen(fd)) << "never closed under a thread that may still use it";
    char b[1];
    // The client's descriptor is still open at this point, so the end the peer sees comes from
    // shutting the connection down, not from closing the descriptor.
    EXPECT_THROW(SocketClient::readExact(raw, b, 1), SendException) << "the peer sees the end at once";
    EXPECT_THROW(client->readExact(b, 1), SendException) << "a blocked or later read returns";

    client.reset();
    // The system reuses descriptor numbers, so nothing may open a file between the reset and this
    // check.
    EXPECT_FALSE(descriptorIsOpen(fd));
    ::close(raw);
}

TEST_F(Loopback, ConnectToAPortWhereNothingListensFailsWithAReason)
{
    SocketClient unused;
    unused.Create();
    // Bound but not listening: the port stays taken, so no other program can start to listen on
    // it, and a connect to it is refused.
    ASSERT_TRUE(unused.Bind(0, true));
    int deadPort = unused.localPort();

    SocketClient c;
    c.Create();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(c.Connect("127.0.0.1", deadPort));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(c.connected);
    // The refusal may come from the connect call itself or only while waiting for it to finish,
    // and each way has its own text. 111 is ECONNREFUSED on Linux.
    EXPECT_TRUE(err.find("Error connecting") != std::string::npos ||
                err.find("Error in delayed connection() 111 - Connection refused") != std::string::npos)
        << err;
}

TEST_F(Loopback, ConnectToANameThatCannotBeResolvedFailsSilently)
{
    SocketClient c;
    c.Create();
    testing::internal::CaptureStderr();
    // The .invalid domain is reserved and never resolves, so the attempt ends before the port
    // matters.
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
    EXPECT_TRUE(c.Close());
    EXPECT_FALSE(c.connected);

    // Without Create there is no socket: Close still reports success, while Bind and Listen fail.
    SocketClient none;
    EXPECT_TRUE(none.Close());
    EXPECT_FALSE(none.Bind(0, true));
    EXPECT_FALSE(none.Listen());
}

TEST_F(Loopback, CloseWhileConnectingStopsTheConnect)
{
    // Six connections nobody accepts fill the backlog of 5, so the next connect hangs.
    std::vector<std::unique_ptr<SocketClient>> waiting;
    // Linux lets one connection more than the backlog wait, hence 5 + 1 = 6.
    for (int i = 0; i < 6; ++i) {
        waiting.push_back(connectClient());
    }
    SocketClient c;
    c.Create();
    // The 30 ms let Connect reach its wait before Close arrives from this thread.
    std::thread closer([&] {
        std::this_thread::sleep_for(30ms);
        c.Close();
    });
    // Started only now because connectClient captures stderr itself.
    testing::internal::CaptureStderr();
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(c.Connect("127.0.0.1", port));
    auto took = std::chrono::steady_clock::now() - start;
    testing::internal::GetCapturedStderr();
    closer.join();
    EXPECT_FALSE(c.connected);
    EXPECT_LT(took, 900ms) << "the close cut the one-second wait short";
}

TEST_F(Loopback, CloseAtAnyStageOfConnectLeavesTheSocketClosed)
{
    std::atomic<bool> accepting{true};
    std::thread acceptor([&] {
        while (accepting) {
            // Blocks until a connection comes, so clearing the flag is not enough to end this
            // thread.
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
            // The delay runs from 0 to 196 microseconds in steps of 4, each used four times in 200
            // rounds, to hit different stages of Connect. Round 57 waits 7 * 4 = 28.
            std::this_thread::sleep_for(std::chrono::microseconds(round % 50 * 4));
            c.Close();
        });
        // The result is left unchecked, since the connect may finish before the close or be
        // stopped by it. Only the state after both calls counts.
        c.Connect("127.0.0.1", port);
        closer.join();
        ASSERT_FALSE(c.connected) << "round " << round;
    }
    testing::internal::GetCapturedStderr();
    // The flag goes first, then closing the listener makes the blocked accept fail, and only then
    // can the join return.
    accepting = false;
    listener.Close();
    acceptor.join();
}
