// The room checks of a round are shared out over passes: a slice ends after a fixed number of rooms
// or once it has used its time budget, and the rest of the round follows in the passes after it,
// within the same second, each room checked once. The server is driven by hand here, with clients
// on in-memory streams, so every pass is one call and nothing depends on how fast this machine
// is: budgets are nothing or hours.
#include "net/MessageCodec.h"
#include "server/RoomCheckSlice.h"
#include "server/ServerMetrics.h"
#include "server/StreamServer.h"
#include "util/Clock.h"
#include "util/Random.h"
#include "util/ServerLog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr time_t kStart = 300000;
constexpr int kFirstId = Connections::kFirstStreamId;
constexpr int kRooms = 20;

class RoomCheckSlices : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock::setManual(kStart);
        Random::seed(7);
        ServerLog::setLogLevel(0);
        fresh();
    }
    void TearDown() override { Clock::useSystem(); }

    // A server of its own, with no client yet.
    void fresh()
    {
        clients_.clear();
        LobbySettings settings;
        settings.maxWaitTimeForOpponent = 30;
        server_ = std::make_unique<StreamServer>(settings, Connections::Settings{});
    }

    // A client alone in a room of its own, waiting for the computer.
    void seatAlone(int id)
    {
        std::shared_ptr<ByteStream> client = server_->connect();
        ASSERT_NE(client, nullptr);
        clients_[id] = client;
        server_->pump();
        ASSERT_EQ(takeOutput(id), RfbProtocol::extendedVersionMessage());
        const std::string version = RfbProtocol::versionMessage();
        client->write(version.data(), version.size());
        server_->pump();
        RfbRequestJoinRoomMsg join;
        join.mode = rfbJoinModeComputer;
        const std::string hello = MessageCodec::encoded(RfbClientIdentityMsg{}) + MessageCodec::encoded(join);
        client->write(hello.data(), hello.size());
        server_->pump();
        server_->pump();
    }

    // What the server sent to `id` since the last look.
    std::string takeOutput(int id)
    {
        std::string bytes;
        char buffer[4096];
        std::size_t got = 0;
        while (clients_.at(id)->read(buffer, sizeof buffer, got) == IoResult::Done) {
            bytes.append(buffer, got);
        }
        return bytes;
    }

    // The types of the messages queued for `id` since the last look, pings left out.
    std::vector<int> messagesFor(int id)
    {
        const std::string bytes = takeOutput(id);
        std::vector<int> types;
        std::size_t at = 0;
        while (at < bytes.size()) {
            const FrameCut cut = MessageFraming::cut(FrameReceiver::Client, bytes.data() + at, bytes.size() - at);
            EXPECT_EQ(cut.kind, FrameCut::Message);
            if (cut.kind != FrameCut::Message) {
                break;
            }
            const int type = static_cast<unsigned char>(bytes[at]);
            if (type != rfbPing) {
                types.push_back(type);
            }
            at += static_cast<std::size_t>(cut.length);
        }
        return types;
    }

    // The clients, in room order, that were sent a message of `type` by the pass just run.
    std::vector<int> sentThisPass(int type)
    {
        std::vector<int> ids;
        for (int id = kFirstId; id < kFirstId + kRooms; ++id) {
            for (int got : messagesFor(id)) {
                if (got == type) {
                    ids.push_back(id);
                    break;
                }
            }
        }
        return ids;
    }

    // The value of a counter without labels in the metrics text, or -1.
    static long counter(const std::string& name)
    {
        std::istringstream lines(ServerMetrics::instance().render(ServerGauges{}));
        std::string line;
        while (std::getline(lines, line)) {
            if (line.rfind(name + " ", 0) == 0) {
                return std::stol(line.substr(name.size() + 1));
            }
        }
        return -1;
    }

    std::unique_ptr<StreamServer> server_;
    std::map<int, std::shared_ptr<ByteStream>> clients_;
};

// How many rooms each pass checked, given the slice's limits: a check is seen as the computer
// player it seats and the client list sent for it.
struct SliceCase {
    const char* what;
    RoomCheckSlice::Limits limits;
    std::vector<std::size_t> roomsPerPass;
};

TEST_F(RoomCheckSlices, ARoundIsSharedOutByItsLimitsAndKeepsItsSecond)
{
    using namespace std::chrono_literals;
    const std::vector<SliceCase> cases = {
        {"a budget spent at once", {16, 0us}, std::vector<std::size_t>(kRooms, 1)},
        {"a budget never spent", {16, 1h}, {16, 4}},
        {"a budget never spent, rooms enough", {64, 1h}, {kRooms}},
    };
    for (const SliceCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (int id = kFirstId; id < kFirstId + kRooms; ++id) {
            seatAlone(id);
        }
        ASSERT_EQ(server_->lobby().rooms().size(), static_cast<std::size_t>(kRooms));
        for (int id = kFirstId; id < kFirstId + kRooms; ++id) {
            messagesFor(id);
        }

        // Every room's check now seats its computer player; the game clock stands still while
        // the passes go on.
        server_->lobby().setRoomCheckLimits(c.limits);
        Clock::advance(31);
        std::vector<std::size_t> roomsPerPass;
        std::vector<int> seatedInOrder;
        for (int pass = 0; pass < kRooms + 5; ++pass) {
            server_->pump();
            const std::vector<int> seated = sentThisPass(rfbClientList);
            if (!seated.empty()) {
                roomsPerPass.push_back(seated.size());
            }
            seatedInOrder.insert(seatedInOrder.end(), seated.begin(), seated.end());
        }
        EXPECT_EQ(roomsPerPass, c.roomsPerPass);
        std::vector<int> expected;
        for (int id = kFirstId; id < kFirstId + kRooms; ++id) {
            expected.push_back(id);
        }
        // Each room once, in room order, all within the second.
        EXPECT_EQ(seatedInOrder, expected);

        // The next round, three seconds into the new games, shows every room its cut.
        Clock::advance(3);
        for (int pass = 0; pass < kRooms + 5; ++pass) {
            server_->pump();
        }
        for (const auto& [roomId, room] : server_->lobby().rooms()) {
            EXPECT_EQ(room->getCurrentGameState()->getGameStage(), STAGE_CUT) << "room " << roomId;
        }
        fresh();
    }
}

TEST_F(RoomCheckSlices, ARoundThatRunsIntoTheNextSecondIsCountedLate)
{
    using namespace std::chrono_literals;
    for (int id = kFirstId; id < kFirstId + kRooms; ++id) {
        seatAlone(id);
    }
    ServerMetrics::instance().reset();
    server_->lobby().setRoomCheckLimits({16, 0us});
    Clock::advance(31);
    for (int pass = 0; pass < kRooms / 2; ++pass) {
        server_->pump();
    }
    Clock::advance(1);
    for (int pass = 0; pass < kRooms / 2; ++pass) {
        server_->pump();
    }
    EXPECT_EQ(counter("cribbage_room_check_rounds_total"), 1);
    EXPECT_EQ(counter("cribbage_room_check_rounds_late_total"), 1);

    // The next round, in one pass, keeps its second.
    server_->lobby().setRoomCheckLimits({kRooms, 1h});
    server_->pump();
    EXPECT_EQ(counter("cribbage_room_check_rounds_total"), 2);
    EXPECT_EQ(counter("cribbage_room_check_rounds_late_total"), 1);
}

} // namespace
