/*
 * Puts HAProxy in front of two cluster servers and checks that players meet whichever server the
 * balancer gives them, that the web port passes pages and WebSocket upgrades, and that a stopped
 * server leaves the round. HaproxyProcess writes the configuration from ports the servers already
 * have, runs the balancer as a child process and asks its stats socket how it rates a server. The
 * order is fixed: Redis, then the servers, then the balancer.
 */
#include "ClusterProcesses.h"

#include "net/MessageCodec.h"

#include <sys/un.h>

namespace {

// Debian's HAProxy in front of the servers, with the configuration docs/cluster.md gives: the
// game port balanced as TCP and the web port as HTTP (WebSocket included), each server checked
// through /health of its admin port.
class HaproxyProcess {
public:
    // servers and webPorts go together by index, so webPorts needs an entry for each server.
    HaproxyProcess(const std::vector<const GameServerProcess*>& servers, const std::vector<int>& webPorts)
        : m_gamePort(freeLoopbackPort()), m_webPort(freeLoopbackPort())
    {
        std::string game;
        std::string web;
        for (std::size_t i = 0; i < servers.size(); ++i) {
            // Game and web lines are both checked on the admin port, so one /health answer takes a
            // server out of both backends. With a check every 300 ms, two failures in a row mark
            // it down and one success brings it back.
            const std::string check = " check port " + std::to_string(servers[i]->httpPort()) + " inter 300 fall 2 rise 1\n";
            game += "  server s" + std::to_string(i + 1) + " 127.0.0.1:" + std::to_string(servers[i]->gamePort()) + check;
            web += "  server s" + std::to_string(i + 1) + " 127.0.0.1:" + std::to_string(webPorts[i]) + check;
        }
        m_process.write("haproxy.cfg", "global\n  maxconn 4096\n  stats socket " + socketPath() +
                                           " mode 600 level admin\n"
                                           "defaults\n  timeout connect 2s\n  timeout client 60s\n  timeout server 60s\n"
                                           "  timeout tunnel 1h\n  option redispatch\n  retries 2\n"
                                           "frontend game\n  mode tcp\n  bind 127.0.0.1:" + std::to_string(m_gamePort) +
                                           "\n  default_backend games\n"
                                           "backend games\n  mode tcp\n  balance roundrobin\n  option httpchk GET /health\n"
                                           "  http-check expect status 200\n" + game +
                                           "frontend web\n  mode http\n  bind 127.0.0.1:" + std::to_string(m_webPort) +
                                           "\n  default_backend webs\n"
                                           "backend webs\n  mode http\n  balance roundrobin\n  option httpchk GET /health\n"
                                           "  http-check expect status 200\n" + web);
    }
    bool start()
    {
        // -db keeps HAProxy in the foreground. If it went to the background, the process
        // ChildProcess ends would no longer be the one doing the work.
        m_process.start("haproxy", {"-f", m_process.dir() + "/haproxy.cfg", "-db"});
        // A handshake through the balancer succeeds only when a game server behind it answers, so
        // this waits for more than an open port.
        return eventually(
            [&] {
                TestClient probe(m_gamePort);
                return probe.connected() && probe.handshake();
            },
            10000);
    }
    int gamePort() const { return m_gamePort; }
    int webPort() const { return m_webPort; }
    std::string log() const { return m_process.output(); }
    // The status HAProxy gives server `name` of `backend` ("UP", "DOWN", ...).
    std::string status(const std::string& backend, const std::string& name) const
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // snprintf cuts the path to the size of sun_path and ends it with a zero.
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socketPath().c_str());
        std::string text;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            const std::string ask = "show stat\n";
            ::send(fd, ask.data(), ask.size(), MSG_NOSIGNAL);
            char buffer[4096];
            ssize_t n = 0;
            // HAProxy closes the connection after answering the command, which ends this loop.
            while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) {
                text.append(buffer, static_cast<std::size_t>(n));
            }
        }
        ::close(fd);
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            // Lines begin with backend and server name. The comma after the name keeps "s1" from
            // matching "s10".
            if (line.rfind(backend + "," + name + ",", 0) == 0) {
                // The 18th field is the status.
                std::istringstream fields(line);
                std::string field;
                // The body is empty on purpose: each getline overwrites field, so after 18 rounds
                // it holds the 18th.
                for (int i = 0; i < 18 && std::getline(fields, field, ','); ++i) {
                }
                return field;
            }
        }
        // No connection and no such line both give an empty text, so a caller waiting for "UP" or
        // "DOWN" just asks again.
        return "";
    }

private:
    std::string socketPath() const { return m_process.dir() + "/stats.sock"; }

    int m_gamePort;
    int m_webPort;
    ChildProcess m_process;
};

TEST(ClusterBehindHaproxy, TwoPeopleComingThroughTheBalancerMeetAndAServerThatStopsIsTakenOutOfTheRound)
{
    RedisProcess redis;
    ASSERT_TRUE(redis.start());
    const int web1 = freeLoopbackPort();
    const int web2 = freeLoopbackPort();
    ChildProcess site;
    // Both servers serve this one folder. It is declared before them and so is removed after they
    // have ended.
    site.write("index.html", "<!doctype html><title>cribbage</title>\n");
    GameServerProcess s1(redis.address(), "web_listen_port=" + std::to_string(web1) + "\nweb_listen_address=127.0.0.1\nweb_root=" + site.dir() + "\n");
    GameServerProcess s2(redis.address(), "web_listen_port=" + std::to_string(web2) + "\nweb_listen_address=127.0.0.1\nweb_root=" + site.dir() + "\n");
    ASSERT_TRUE(s1.start() && s2.start()) << s1.log() << s2.log();
    // Made only after both servers have started, because start() may move a server to fresh ports
    // and the configuration copies the ports here.
    HaproxyProcess haproxy({&s1, &s2}, {web1, web2});
    ASSERT_TRUE(haproxy.start()) << haproxy.log();
    ASSERT_TRUE(eventually([&] { return haproxy.status("games", "s1") == "UP" && haproxy.status("games", "s2") == "UP"; }, 5000))
        << haproxy.status("games", "s1") << haproxy.log();

    // Ann and Bob both come through the balancer; wherever each lands, they sit at one table.
    TestClient ann(haproxy.gamePort());
    ASSERT_TRUE(ann.handshakeExtended());
    ann.sendIdentity("Ann");
    ann.sendJoin(rfbJoinModeOpponent);
    ASSERT_TRUE(ann.expect(rfbGameState));
    // Until Ann's room is in Redis, the other server would seat Bob alone.
    ASSERT_TRUE(eventually([&] { return redis.command({"ZCARD", "crib:waiting"}) == "1"; }));
    std::unique_ptr<TestClient> bob = std::make_unique<TestClient>(haproxy.gamePort());
    ASSERT_TRUE(bob->handshakeExtended());
    bob->sendIdentity("Bob");
    bob->sendJoin(rfbJoinModeOpponent);
    std::optional<WireMessage> m;
    do {
        m = bob->next();
    } while (m && m->type != rfbGoToServer && m->type != rfbClientList);
    ASSERT_TRUE(m);
    if (m->type == rfbGoToServer) {
        const std::optional<RfbMessage> goTo = MessageCodec::decode(std::span<const char>(m->bytes.data(), m->bytes.size()));
        ASSERT_TRUE(goTo);
        // Goes straight to the port named, not through the balancer, which might pick the other
        // server, where the ticket is refused.
        bob = std::make_unique<TestClient>(std::get<RfbGoToServerMsg>(*goTo).port);
        ASSERT_TRUE(bob->handshakeExtended());
        bob->sendIdentity("Bob");
        bob->send(MessageCodec::encoded(RfbPresentTicketMsg{std::get<RfbGoToServerMsg>(*goTo).ticket}));
        m = bob->expect(rfbClientList);
        ASSERT_TRUE(m);
    }
    EXPECT_EQ(m->clientList().clients.size(), 2u);

    // The web port through the balancer: the site and the WebSocket.
    const std::string page = httpAnswer(haproxy.webPort(), "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(page.rfind("HTTP/1.1 200", 0), 0u) << page;
    const std::string host = "127.0.0.1:" + std::to_string(haproxy.webPort());
    // Used as a plain socket: the HTTP request takes the place of the game handshake.
    TestClient ws(haproxy.webPort());
    ws.send("GET /play HTTP/1.1\r\nHost: " + host + "\r\nOrigin: http://" + host +
            "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
            "Sec-WebSocket-Version: 13\r\n\r\n");
    std::string upgrade;
    // The answer may come in pieces, so it is gathered until the blank line that ends the headers.
    // If that never comes, the check below fails and shows what did.
    eventually([&] {
        char buffer[4096];
        pollfd p{ws.fd(), POLLIN, 0};
        if (::poll(&p, 1, 50) > 0) {
            const ssize_t n = ::recv(ws.fd(), buffer, sizeof buffer, 0);
            if (n > 0) {
                upgrade.append(buffer, static_cast<std::size_t>(n));
            }
        }
        return upgrade.find("\r\n\r\n") != std::string::npos;
    });
    EXPECT_EQ(upgrade.rfind("HTTP/1.1 101", 0), 0u) << upgrade;

    // A server that stops answers /health with 503, then not at all: the balancer takes it out
    // and sends everybody to the other.
    s2.stop(SIGTERM);
    EXPECT_TRUE(eventually([&] { return haproxy.status("games", "s2") == "DOWN"; }, 5000)) << haproxy.status("games", "s2");
    // Round robin takes the servers in turn, so three connections in a row would reach s2 if it
    // were still in use.
    for (int i = 0; i < 3; ++i) {
        TestClient late(haproxy.gamePort());
        EXPECT_TRUE(late.handshake());
    }
}

} // namespace
