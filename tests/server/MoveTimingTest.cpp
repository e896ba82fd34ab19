#include "net/MessageCodec.h"
#include "net/RfbProtocol.h"
#include "server/ClientLink.h"
#include "server/Connections.h"
#include "server/Lobby.h"
#include "server/ServerMetrics.h"
#include "util/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace {

using namespace std::chrono_literals;
using SteadyTime = std::chrono::steady_clock::time_point;

// A link whose bytes in are handed to it by the test and which takes bytes out only while open.
class HandLink : public ClientLink {
public:
    IoResult receive(std::string& input, std::size_t room, std::span<char>) override
    {
        if (pending.empty()) {
            return IoResult::NotReady;
        }
        const std::size_t n = std::min(room, pending.size());
        input.append(pending, 0, n);
        pending.erase(0, n);
        return IoResult::Done;
    }
    IoResult send(OutputQueue& output, std::size_t& sent) override
    {
        sent = 0;
        if (!takesOutput) {
            return IoResult::NotReady;
        }
        const char* data[16];
        std::size_t lengths[16];
        while (!output.empty()) {
            const int pieces = output.peek(data, lengths, 16);
            for (int i = 0; i < pieces; ++i) {
                sent += lengths[i];
                output.consume(lengths[i]);
            }
        }
        return IoResult::Done;
    }
    void watchRead() override {}
    void watchWrite() override {}

    std::string pending;
    bool takesOutput = true;
};

class MoveTiming : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock::setManual(100000);
        ServerMetrics::instance().reset();
        connections.setMoveClock([this] { return now; });
        for (int id : {4, 5}) {
            auto link = std::make_unique<HandLink>();
            links[id] = link.get();
            ASSERT_TRUE(connections.open(id, std::move(link)));
        }
    }
    void TearDown() override
    {
        ServerMetrics::instance().reset();
        Clock::useSystem();
    }
    // Bytes from client `id`, found readable by the loop now.
    void arrive(int id, const std::string& bytes)
    {
        links[id]->pending += bytes;
        connections.readable(id, connections.find(id)->serial);
    }
    void seatBoth()
    {
        for (int id : {4, 5}) {
            RfbClientIdentityMsg identity;
            identity.client = RfbClientInfo(id, id == 4 ? "Ann" : "Bob", "", 1);
            RfbRequestJoinRoomMsg join;
            join.mode = rfbJoinModeOpponent;
            arrive(id, RfbProtocol::versionMessage());
            connections.runPass();
            arrive(id, MessageCodec::encoded(identity));
            connections.runPass();
            arrive(id, MessageCodec::encoded(join));
            connections.runPass();
        }
    }
    // The cumulative count of each bucket of the move histogram, by its bound.
    std::map<std::string, std::string> buckets() const
    {
        std::map<std::string, std::string> out;
        std::istringstream lines(ServerMetrics::instance().render(ServerGauges{}));
        const std::string prefix = "cribbage_move_to_state_seconds_bucket{le=\"";
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind(prefix, 0) == 0) {
                out[line.substr(prefix.size(), line.find('"', prefix.size()) - prefix.size())] = line.substr(line.rfind(' ') + 1);
            }
        }
        return out;
    }
    std::string move() const
    {
        RfbCardMovedMsg card;
        card.cardId = 1;
        card.fromHandId = -9;
        card.toHandId = 4;
        return MessageCodec::encoded(card);
    }

    SteadyTime now{std::chrono::seconds(1000)};
    Lobby lobby{LobbySettings{}, ServerMetrics::instance()};
    Connections connections{lobby, ServerMetrics::instance(), Connections::Settings{}, {}};
    std::map<int, HandLink*> links;
};

// The time runs from the loop finding the move on its socket, so a wait before the pass counts,
// to the moment the state it led to is written, so a socket that takes it late counts too.
TEST_F(MoveTiming, RunsFromTheMovesArrivalToItsStateWrittenToTheSocket)
{
    seatBoth();
    arrive(4, move());
    now += 3ms; // waiting for the pass
    links[4]->takesOutput = false;
    connections.runPass();
    EXPECT_EQ(buckets().at("+Inf"), "0") << "nothing is written yet";
    now += 37ms;
    links[4]->takesOutput = true;
    connections.writable(4, connections.find(4)->serial);
    const auto at40ms = buckets();
    EXPECT_EQ(at40ms.at("0.025"), "0");
    EXPECT_EQ(at40ms.at("0.05"), "1");
    EXPECT_EQ(at40ms.at("+Inf"), "1");

    // Just inside and just past the lowest bound, both written in the pass that handles them.
    arrive(4, move());
    now += 10us;
    connections.runPass();
    arrive(4, move());
    now += 11us;
    connections.runPass();
    const auto small = buckets();
    EXPECT_EQ(small.at("1e-05"), "1");
    EXPECT_EQ(small.at("2.5e-05"), "2");
    EXPECT_EQ(small.at("+Inf"), "3");
}

// A move that brings its sender nothing (a client not seated) is not timed.
TEST_F(MoveTiming, AMoveThatBringsNothingIsNotTimed)
{
    arrive(4, RfbProtocol::versionMessage());
    connections.runPass();
    arrive(4, move());
    now += 5ms;
    connections.runPass();
    EXPECT_EQ(buckets().at("+Inf"), "0");
}

} // namespace
