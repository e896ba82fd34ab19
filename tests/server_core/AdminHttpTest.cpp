#include "ServerFixture.h"

#include "server/AdminHttpInterface.h"
#include "util/Version.h"

#include <fstream>
#include <memory>

namespace {

class AdminHttp : public ServerFixture {
protected:
    // The whole answer to one request, read until the server ends the connection.
    std::string request(const std::string& target, const std::string& extraHeaders = "")
    {
        TestClient http(server_->httpPort());
        EXPECT_TRUE(http.connected());
        http.send("GET " + target + " HTTP/1.1\r\nHost: localhost\r\n" + extraHeaders + "\r\n");
        std::string answer;
        char buf[4096];
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < until) {
            pollfd p{http.fd(), POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) {
                continue;
            }
            ssize_t n = ::recv(http.fd(), buf, sizeof buf, 0);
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
    const std::string text = "size of m_sockClientMap=0\nsize of m_sockLastPingRecvTimeMap=0\n"
                             "size of socketClientIdMap=0\nsize of clientIdRoomIdMap=0\nsize of roomIdRoomMap=0\n"
                             "size of clientIdClientMap=0\n\nnumber of singlePlayer Rooms=0\n"
                             "version=" + std::string(kCribVersion) + "\n";
    EXPECT_EQ(request("/status"), "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                                      std::to_string(text.size()) + "\r\n\r\n" + text);
}

TEST_F(AdminHttp, StatusCountsClientsRoomsAndSinglePlayerRooms)
{
    seatTwo();
    TestClient solo(port_);
    solo.joinAs("Solo", rfbJoinModeComputer);
    ASSERT_TRUE(solo.expect(rfbClientList));
    const std::string answer = request("/status");
    EXPECT_NE(answer.find("size of m_sockClientMap=3\nsize of m_sockLastPingRecvTimeMap=3\n"
                          "size of socketClientIdMap=3\nsize of clientIdRoomIdMap=3\nsize of roomIdRoomMap=2\n"
                          "size of clientIdClientMap=3\n\nnumber of singlePlayer Rooms=1\n"),
              std::string::npos)
        << answer;
}

TEST_F(AdminHttp, ChatHistoryOfEveryRoom)
{
    {
        std::lock_guard<std::mutex> lock(server_->m_mutex);
        auto room = std::make_unique<GameRoom>(0, false);
        room->setRoomId(3);
        room->addPlayer(901);
        room->addPlayer(902);
        room->m_chatHistory = "\nhi\nyo";
        server_->roomIdRoomMap[3] = std::move(room);
    }
    const std::string text = "Room-ID:3\nNumber of clients:2\nChat History:\n\nhi\nyo\n\n\n\n";
    EXPECT_EQ(request("/chat"), AdminHttpInterface::okAnswer(text));
}

TEST_F(AdminHttp, BroadcastChatReachesEveryRoomWithWordsZero)
{
    seatTwo();
    TestClient solo(port_);
    solo.joinAs("Solo", rfbJoinModeComputer);
    ASSERT_TRUE(solo.expect(rfbClientList));

    const std::string answer = request("/broadcastchat?chatstr=hello%20all");
    for (TestClient* c : {a_.get(), b_.get(), &solo}) {
        std::optional<WireMessage> m = c->expect(rfbChat);
        ASSERT_TRUE(m);
        RfbChatMsgClass chat = m->chat();
        EXPECT_EQ(chat.text, "hello all");
        EXPECT_EQ(chat.word1, 0);
        EXPECT_EQ(chat.word2, 0);
    }
    EXPECT_EQ(answer, AdminHttpInterface::okAnswer("Room-ID:1\nNumber of clients:2\nChat History:\n\nhello all\n\n\n\n"
                                                   "Room-ID:2\nNumber of clients:1\nChat History:\n\nhello all\n\n\n\n"));
}

TEST_F(AdminHttp, BroadcastChatWithoutATextSendsNothing)
{
    seatTwo();
    const std::string history = AdminHttpInterface::okAnswer("Room-ID:1\nNumber of clients:2\nChat History:\n\n\n\n\n");
    for (const char* target : {"/broadcastchat", "/broadcastchat?chatstr=", "/broadcastchat?other=1"}) {
        EXPECT_EQ(request(target), history) << target;
    }
    EXPECT_TRUE(a_->silentFor(200));
}

TEST_F(AdminHttp, OtherPathsGetNoAnswerAndTheServerGoesOn)
{
    for (const char* target : {"/status/", "/STATUS", "/", "/die/", "/%00", "/broadcastchat2?chatstr=x", "/st%61tus2"}) {
        EXPECT_EQ(request(target), "") << target;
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
    ServerLog::setLogLevel(LOGLEVEL_DEBUG);
    testing::internal::CaptureStdout();
    const std::string none = request("/status");
    const std::string wrongHeader = request("/status", "X-Admin-Token: guess\r\n");
    const std::string wrongQuery = request("/status?token=s3cret");
    const std::string unknownPath = request("/nothing");
    const std::string dieWithout = request("/die");
    const std::string byHeader = request("/status", "X-Admin-Token: s3cret-token\r\n");
    const std::string byQuery = request("/chat?token=s3cret-token");
    const std::string broadcast = request("/broadcastchat?chatstr=x&token=s3cret%2Dtoken");
    const std::string log = testing::internal::GetCapturedStdout();
    ServerConfig::getInst().m_adminToken.clear();

    for (const std::string& refused : {none, wrongHeader, wrongQuery, unknownPath, dieWithout}) {
        EXPECT_EQ(refused.rfind("HTTP/1.1 403 Forbidden\r\n", 0), 0u) << refused;
    }
    EXPECT_EQ(byHeader.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    EXPECT_EQ(byQuery.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    EXPECT_EQ(broadcast.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    EXPECT_EQ(log.find("s3cret"), std::string::npos);
}

TEST_F(AdminHttp, DieEndsTheProcessWithStatusOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            request("/die");
            std::this_thread::sleep_for(std::chrono::seconds(10));
            std::_Exit(0);
        },
        testing::ExitedWithCode(1), "");
}

} // namespace
