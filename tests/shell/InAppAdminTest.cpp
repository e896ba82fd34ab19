/*
 * Starts the app and speaks plain HTTP over a socket to the admin interface it opens, checking who
 * may reach it and with which token. Requests without the token are refused and the one with it is
 * answered; after a second launch the first token is refused as well. The order matters: the token
 * and port are read after the first launch and used again after the second.
 */
#include "shell/ShellTestSupport.h"

#include "server/GameServer.h"
#include "server/ServerConfig.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

namespace {

// The whole answer of the in-app admin interface to one GET, read until it closes.
std::string adminAnswer(int port, const std::string& target, const std::string& extraHeaders = "")
{
    // A failed connection gives an empty answer, which no expected status line matches. Each extra
    // header must bring its own line end, since only the closing blank line is added here.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::string request = "GET " + target + " HTTP/1.1\r\nHost: localhost\r\n" + extraHeaders + "\r\n";
        send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        char buf[4096];
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < until) {
            pollfd p{fd, POLLIN, 0};
            // Waking every 100 ms lets the loop see its three-second limit even when the server
            // stays silent.
            if (poll(&p, 1, 100) <= 0) {
                continue;
            }
            const ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0) {
                break;
            }
            answer.append(buf, static_cast<std::size_t>(n));
        }
    }
    close(fd);
    return answer;
}

bool listensOnLoopbackOnly(int port)
{
    char loopback[32];
    char any[32];
    std::snprintf(loopback, sizeof loopback, "0100007F:%04X", port);
    std::snprintf(any, sizeof any, "00000000:%04X", port);
    std::ifstream table("/proc/net/tcp");
    std::string line;
    bool onLoopback = false;
    bool onAny = false;
    while (std::getline(table, line)) {
        onLoopback = onLoopback || line.find(loopback) != std::string::npos;
        onAny = onAny || line.find(any) != std::string::npos;
    }
    return onLoopback && !onAny;
}

} // namespace

TEST_F(ShellTest, TheInAppAdminInterfaceIsOnLoopbackAndAnswersOnlyThisLaunchsToken)
{
    testing::internal::CaptureStdout();
    launch();
    const std::string launchLog = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(app->getServerStartResult().httpStarted);
    const int port = GameServer::inst()->httpPort();
    ASSERT_GT(port, 0);
    EXPECT_TRUE(listensOnLoopbackOnly(port));

    const std::string token = ServerConfig::getInst().m_adminToken;
    ASSERT_EQ(token.size(), 32u);
    EXPECT_EQ(launchLog.find(token), std::string::npos);

    // Searching backwards from position 0 can match only at the start, so this compares the status
    // line. The interface still answers after the refused /die.
    for (const char* target : {"/status", "/chat", "/broadcastchat?chatstr=x", "/die"}) {
        EXPECT_EQ(adminAnswer(port, target).rfind("HTTP/1.1 403 Forbidden\r\n", 0), 0u) << target;
    }
    EXPECT_EQ(adminAnswer(port, "/status", "X-Admin-Token: " + token + "\r\n").rfind("HTTP/1.1 200 OK\r\n", 0), 0u);

    // The next launch makes a new one.
    app = std::make_unique<AppDelegate>();
    launch();
    EXPECT_NE(ServerConfig::getInst().m_adminToken, token);
    EXPECT_EQ(adminAnswer(port, "/status", "X-Admin-Token: " + token + "\r\n").rfind("HTTP/1.1 403 Forbidden\r\n", 0), 0u);
    // The workers that answered end before the process does and takes the settings they read.
    GameServer::inst()->stopHttpInterface();
}
