/*
 * Runs the real server program as a child process and plays against it over loopback, with browser
 * WebSockets and desktop clients side by side. Each test gets a new folder and three ports from
 * SetUp, starts the server through launch() or start(), and judges it by what the clients receive,
 * by its exit status and by its output, which log() reads back from a file. The browser side
 * gathers binary frames into one byte buffer and cuts protocol messages out of it, so open() has
 * to take the version text off the front before expect() can find a message. TearDown kills a
 * child that is still held and removes the folder.
 */
#include "server_core/ServerFixture.h"
#include "webdoor/WsTestClient.h"

#include "net/SocketClient.h"
#include "server/LogLines.h"
#include "webdoor/WebDoorLog.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>

namespace {

int freePort()
{
    // Binding to port 0 makes the system pick an unused port, and localPort() then tells which one
    // it was.
    SocketClient probe;
    probe.Create();
    probe.Bind(0, true);
    return probe.localPort();
}

// A browser's side of the game: the protocol's bytes in binary WebSocket messages.
class WebPlayer {
public:
    // A constructor has no result to return, so a failed connect is remembered here and reported
    // by open().
    explicit WebPlayer(int webPort) : m_port(webPort) { m_connected = m_ws.connect(webPort); }

    // The upgrade, then the version texts: true when both went through.
    bool open()
    {
        if (!m_connected || m_ws.upgrade(m_port) != 101) {
            return false;
        }
        // The server speaks first: its version text is read before ours goes out. The check below
        // looks at the length alone, which falls short when the connection ends early.
        const std::string version = take(sz_rfbProtocolVersionMsg);
        send(RfbProtocol::versionMessage());
        return version.size() == static_cast<std::size_t>(sz_rfbProtocolVersionMsg);
    }
    void send(const std::string& bytes) { m_ws.sendFrame(WsTestClient::kBinary, bytes); }
    // Identity, room list and join back to back, as the page does; the id the server gave.
    int joinAs(const std::string& name, int mode)
    {
        // The type is in byte 0, an integer at offset 4 and the name from offset 12. At most 16
        // bytes of the name are copied; a shorter one is padded by the zeros already there.
        std::string identity(48, '\0');
        identity[0] = static_cast<char>(rfbClientIdentity);
        WireBytes::putInt32(identity.data() + 4, sz_rfbClientID);
        std::memcpy(identity.data() + 12, name.data(), std::min<std::size_t>(name.size(), 16));
        std::string roomList(12, '\0');
        roomList[0] = static_cast<char>(rfbRequestRoomList);
        std::string join(16, '\0');
        join[0] = static_cast<char>(rfbRequestJoinRoom);
        WireBytes::putInt32(join.data() + 8, mode);
        // All three messages travel in one WebSocket message of 48 + 12 + 16 = 76 bytes, so the
        // server has to find the boundaries between them itself.
        send(identity + roomList + join);
        std::optional<WireMessage> id = expect(rfbClientIdentity);
        return id ? id->int32At(8) : -1;
    }
    // Skips other messages until one of `type` arrives.
    std::optional<WireMessage> expect(int type, int timeoutMs = 5000)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < until) {
            // An empty buffer counts as an incomplete message, which sends the loop on to read a
            // frame.
            const FrameCut cut = m_inbox.empty() ? FrameCut{FrameCut::Incomplete, 0, nullptr}
                                                 : MessageFraming::cut(FrameReceiver::Client, m_inbox.data(), m_inbox.size());
            if (cut.kind == FrameCut::Message) {
                WireMessage message{static_cast<unsigned char>(m_inbox[0]), m_inbox.substr(0, static_cast<std::size_t>(cut.length))};
                m_inbox.erase(0, static_cast<std::size_t>(cut.length));
                if (message.type == type) {
                    return message;
                }
                // The unwanted message is already out of the buffer. What remains may hold another
                // whole one, so it is cut again before waiting on the socket.
                continue;
            }
            if (cut.kind != FrameCut::Incomplete || !fill(timeoutMs)) {
                return std::nullopt;
            }
        }
        return std::nullopt;
    }
    WsTestClient& socket() { return m_ws; }

private:
    // Adds one frame's payload to the buffer. False on a timeout, an ended connection or a frame
    // that isn't binary, such as a close or a ping; that frame is consumed and dropped.
    bool fill(int timeoutMs)
    {
        std::optional<WsTestClient::Frame> frame = m_ws.readFrame(timeoutMs);
        if (!frame || frame->opcode != WsTestClient::kBinary) {
            return false;
        }
        m_inbox += frame->payload;
        return true;
    }
    // Comes back shorter than `length` when the frames stop first. Bytes beyond `length` stay in
    // the buffer for expect().
    std::string take(std::size_t length)
    {
        while (m_inbox.size() < length && fill(5000)) {
        }
        const std::string out = m_inbox.substr(0, length);
        m_inbox.erase(0, out.size());
        return out;
    }

    WsTestClient m_ws;
    int m_port;
    bool m_connected = false;
    // Bytes received but not yet consumed. A frame may carry part of a protocol message or
    // several, so frame boundaries are not kept.
    std::string m_inbox;
};

// The cribbage-server program, with its web port, run as a child in a folder of its own.
class WebPlay : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char dir[] = "/tmp/crib-webplay-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        m_dir = dir;
        std::filesystem::create_directories(m_dir + "/site");
        std::ofstream(m_dir + "/site/index.html") << "<html>the game</html>";
        m_gamePort = freePort();
        m_httpPort = freePort();
        m_webPort = freePort();
    }
    void TearDown() override
    {
        // The check matters: kill() with -1 would signal every process this user may signal.
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    // Starts the server with these settings added and waits until its web port answers.
    void launch(const std::string& moreSettings = "")
    {
        start(moreSettings);
        ASSERT_TRUE(eventually([&] { return statusOf(page()) == 200; }, 20000)) << log();
    }
    void start(const std::string& moreSettings)
    {
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before the child starts. Extra settings need their own line ends.
        std::ofstream(m_dir + "/serverconfig.conf")
            << "max_wait_time_for_opponent=30\nserver_log_level=2\ngame_server_port=" << m_gamePort
            << "\nhttp_listen_port=" << m_httpPort << "\nweb_listen_port=" << m_webPort << "\nweb_listen_address=127.0.0.1"
            << "\nweb_root=" << m_dir << "/site\n"
            << moreSettings;
        m_pid = fork();
        ASSERT_GE(m_pid, 0);
        if (m_pid == 0) {
            // The child must leave through _exit: a plain return would carry on running the tests
            // in a second process, and exit() would flush the buffers copied from the parent.
            if (chdir(m_dir.c_str()) != 0) {
                _exit(127);
            }
            // The path is relative to the folder just entered. Truncating gives a second start()
            // in the same test a log of its own.
            const int out = ::open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(out, 2);
            execl(CRIB_SERVER_PROGRAM, CRIB_SERVER_PROGRAM, static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    // The exit status, or -1 when it has not ended within the time.
    int exitStatus(int timeoutMs = 10000)
    {
        int status = 0;
        if (!eventually([&] { return waitpid(m_pid, &status, WNOHANG) == m_pid; }, timeoutMs)) {
            return -1;
        }
        // The child has been reaped and its number may be reused, so TearDown must not signal it.
        m_pid = -1;
        // A death by signal is told apart from an ordinary exit: SIGKILL, 9, gives 137.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::string page()
    {
        return httpExchange(m_webPort, "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(m_webPort) + "\r\n\r\n");
    }
    std::string log() const
    {
        std::ifstream in(m_dir + "/out.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool running() { return m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0; }

    std::string m_dir;
    int m_gamePort = -1;
    int m_httpPort = -1;
    int m_webPort = -1;
    pid_t m_pid = -1;
};

TEST_F(WebPlay, ABrowserAndADesktopPlayerMeetAtOneTable)
{
    launch();
    EXPECT_EQ(bodyOf(page()), "<html>the game</html>");

    TestClient desktop(m_gamePort);
    ASSERT_TRUE(desktop.connected());
    const int desktopId = desktop.joinAs("desk", 2);
    WebPlayer phone(m_webPort);
    ASSERT_TRUE(phone.open());
    const int phoneId = phone.joinAs("phone", 2);
    EXPECT_GE(phoneId, 0);
    EXPECT_NE(phoneId, desktopId);

    // Both are seated in one room and the game starts.
    std::optional<WireMessage> phoneList = phone.expect(rfbClientList);
    ASSERT_TRUE(phoneList);
    EXPECT_EQ(phoneList->clientList().clients.size(), 2u);
    // The desktop joined first and may have been sent a list from before the phone came, so lists
    // are read until one holds both.
    std::optional<WireMessage> desktopList;
    ASSERT_TRUE(eventually([&] {
        desktopList = desktop.expect(rfbClientList);
        return desktopList && desktopList->clientList().clients.size() == 2;
    }));
    // A chat line from the browser reaches the desktop.
    std::string chat(19, '\0');
    chat[0] = static_cast<char>(rfbChat);
    // The length counts the closing zero: "hi" is 3 bytes, which with the 16 before them make the
    // 19 above.
    WireBytes::putInt32(chat.data() + 4, 3);
    chat.replace(16, 2, "hi");
    phone.send(chat);
    std::optional<WireMessage> line = desktop.expect(rfbChat);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->chat().text, "hi");
}

// Browsers that send what no browser sends, from the wrong page, or all at once, are refused or
// closed; the game on the desktop goes on and the server stays up.
TEST_F(WebPlay, BadBrowsersAreTurnedAwayWhileTheGameGoesOn)
{
    // This process will hold a thousand sockets, and the server inherits the limit through fork
    // and exec, so it is raised before launch().
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    launch("max_connections=300\n");
    TestClient desktop(m_gamePort);
    ASSERT_TRUE(desktop.connected());
    desktop.joinAs("desk", 0);
    ASSERT_TRUE(desktop.expect(rfbGameState));

    struct Bad {
        const char* name;
        int opcode;
        std::string payload;
        const char* line;
    };
    // Each entry has one thing wrong. The first carries a proper version text in the wrong kind of
    // frame, and opcode 5 is one the WebSocket standard reserves.
    const std::vector<Bad> bad = {
        {"text frame", WsTestClient::kText, "RFB 003.008\n", WebDoorLog::kTextFrame},
        {"over the largest message", WsTestClient::kBinary, std::string(10001, 'x'), WebDoorLog::kTooBig},
        {"unknown opcode", 5, "x", WebDoorLog::kMalformed},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        WebPlayer player(m_webPort);
        ASSERT_TRUE(player.open());
        player.socket().sendFrame(b.opcode, b.payload);
        EXPECT_TRUE(player.socket().closedByServer());
        // The line is written by another process, so it may reach the file after the close is
        // seen.
        EXPECT_TRUE(eventually([&] { return log().find(b.line) != std::string::npos; })) << log();
    }
    WsTestClient stranger;
    ASSERT_TRUE(stranger.connect(m_webPort));
    EXPECT_EQ(stranger.upgrade(m_webPort, "/play", "http://elsewhere.example"), 403);

    // A thousand upgrades at once, against room for 300 connections in all.
    std::vector<std::unique_ptr<WsTestClient>> crowd = upgradeCrowd(m_webPort, 1000);
    ASSERT_EQ(crowd.size(), 1000u);
    // The chat makes its round trip before the crowd's answers are read, so the desktop is tested
    // while those connections are still pending.
    desktop.sendChat("still playing");
    std::optional<WireMessage> line = desktop.expect(rfbChat, 10000);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->chat().text, "still playing");
    const CrowdTally tally = tallyCrowd(crowd);
    EXPECT_EQ(tally.upgraded + tally.refused, 1000);
    EXPECT_GT(tally.upgraded, 0);
    EXPECT_LE(tally.upgraded, 300);
    EXPECT_NE(log().find(WebDoorLog::kRefusedFull), std::string::npos);
    crowd.clear();
    EXPECT_TRUE(running());

    // Once the server has let go of them, a browser gets in and plays.
    std::unique_ptr<WebPlayer> late;
    ASSERT_TRUE(eventually(
        [&] {
            // A WebPlayer connects once, in its constructor, so every attempt needs a new one.
            late = std::make_unique<WebPlayer>(m_webPort);
            return late->open();
        },
        10000));
    EXPECT_GE(late->joinAs("late", 0), 0);
    EXPECT_TRUE(late->expect(rfbGameState));
}

TEST_F(WebPlay, MaxConnectionsCountsBrowsersAndDesktopsTogether)
{
    launch("max_connections=2\n");
    TestClient desktop(m_gamePort);
    ASSERT_TRUE(desktop.connected());
    ASSERT_TRUE(desktop.handshake());
    WebPlayer phone(m_webPort);
    ASSERT_TRUE(phone.open());
    // The third is refused, on either port.
    WebPlayer second(m_webPort);
    // The upgrade itself still succeeds when the server is full; the refusal shows as the close
    // that follows.
    ASSERT_EQ(second.socket().upgrade(m_webPort), 101);
    EXPECT_TRUE(second.socket().closedByServer());
    TestClient another(m_gamePort);
    EXPECT_TRUE(another.closedByServer());
}

TEST_F(WebPlay, BrowsersAndDesktopsOfOneAddressShareItsLimitAndAreToldWhy)
{
    launch("max_connections_per_address=2\n");
    TestClient desktop(m_gamePort);
    ASSERT_TRUE(desktop.handshake());
    WebPlayer phone(m_webPort);
    ASSERT_TRUE(phone.open());
    WebPlayer second(m_webPort);
    ASSERT_TRUE(second.open()) << "the version text comes first, as always";
    std::optional<WireMessage> why = second.expect(rfbChat);
    ASSERT_TRUE(why);
    EXPECT_EQ(why->chat().text, LogLines::kToldTooManyFromAddress);
    EXPECT_TRUE(second.socket().closedByServer());
    TestClient another(m_gamePort);
    another.handshake();
    why = another.expect(rfbChat);
    ASSERT_TRUE(why);
    EXPECT_EQ(why->chat().text, LogLines::kToldTooManyFromAddress);
    EXPECT_TRUE(another.closedByServer());
    // Another machine is let in.
    TestClient elsewhere(m_gamePort, 0, "127.0.0.3");
    EXPECT_GE(elsewhere.joinAs("far", rfbJoinModeNoSeat), 0);
    EXPECT_NE(log().find("Connection refused: max_connections_per_address reached for 127.0.0.1\n"), std::string::npos)
        << log();
}

TEST_F(WebPlay, AWebPortInUseStopsItWithStatusOneAndSigtermEndsItCleanly)
{
    SocketClient squatter;
    squatter.Create();
    ASSERT_TRUE(squatter.Bind(m_webPort, true));
    ASSERT_TRUE(squatter.Listen());
    // launch() would wait here for a page that this server never serves, since its web port is
    // taken.
    start("");
    EXPECT_EQ(exitStatus(), 1);
    EXPECT_NE(log().find(WebDoorLog::kBindFailed), std::string::npos) << log();
    EXPECT_NE(log().find(" port " + std::to_string(m_webPort) + ": Address already in use\n"), std::string::npos) << log();
    // The port has to be free again before launch() starts a second server on the same number.
    squatter.Close();

    launch();
    WebPlayer phone(m_webPort);
    ASSERT_TRUE(phone.open());
    kill(m_pid, SIGTERM);
    // Status 0 means the server handled the signal and exited by itself; being killed by SIGTERM,
    // 15, would give 143.
    EXPECT_EQ(exitStatus(), 0);
    EXPECT_TRUE(phone.socket().closedByServer());
}

} // namespace
