#include "ServerFixture.h"

#include "server/LogLines.h"

#include <arpa/inet.h>
#include <netinet/in.h>

namespace {

// Whether a version text comes from `port` on the loopback address of `family`.
bool answersOn(int family, int port)
{
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    bool connected = false;
    if (family == AF_INET6) {
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_port = htons(static_cast<uint16_t>(port));
        address.sin6_addr = in6addr_loopback;
        connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    } else {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    char version[12];
    pollfd p{fd, POLLIN, 0};
    const bool answered = connected && ::poll(&p, 1, 3000) == 1 && ::recv(fd, version, sizeof version, MSG_WAITALL) == 12;
    ::close(fd);
    return answered;
}

bool machineHasIpv6()
{
    const int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    const bool ok = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    return ok;
}

using ListenAddress = ServerFixture;

// game_listen_address puts the game port on both families, on every IPv4 address, or on one
// address of either family alone.
TEST_F(ListenAddress, TheGamePortListensWhereTheSettingSays)
{
    if (!machineHasIpv6()) {
        GTEST_SKIP() << "no IPv6 loopback here";
    }
    struct Case {
        const char* address;
        bool ipv4;
        bool ipv6;
    } cases[] = {
        {"::", true, true},
        {"0.0.0.0", true, false},
        {"127.0.0.1", true, false},
        {"::1", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        server_->stopServer();
        ServerConfig::getInst().m_gameListenAddress = c.address;
        start(false);
        EXPECT_EQ(answersOn(AF_INET, port_), c.ipv4);
        EXPECT_EQ(answersOn(AF_INET6, port_), c.ipv6);
    }
    // Inside the app the game port is the device's own, whatever the setting.
    server_->stopServer();
    ServerConfig::getInst().m_gameListenAddress = "::";
    start(true);
    EXPECT_TRUE(answersOn(AF_INET, port_));
    EXPECT_FALSE(answersOn(AF_INET6, port_));
}

// A client of the IPv4 family on the both-families socket counts under its IPv4 address, like
// one on an IPv4 socket: the per-address limit holds across the two.
TEST_F(ListenAddress, AnIpv4ClientOnTheDualSocketIsCountedUnderItsOwnAddress)
{
    server_->stopServer();
    ServerConfig::getInst().m_gameListenAddress = "::";
    ServerConfig::getInst().m_maxConnectionsPerAddress = 1;
    start(false);
    TestClient first(port_);
    ASSERT_TRUE(first.handshake());
    TestClient second(port_);
    EXPECT_FALSE(second.handshake());
    std::optional<WireMessage> why = second.expect(rfbChat);
    ASSERT_TRUE(why);
    EXPECT_EQ(why->chat().text, LogLines::kToldTooManyFromAddress);
}

} // namespace
