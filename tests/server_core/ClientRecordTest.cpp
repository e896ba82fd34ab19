#include "server/ClientConnection.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class NoLink : public ClientLink {
public:
    IoResult receive(std::string&, std::size_t, std::span<char>) override { return IoResult::NotReady; }
    IoResult send(OutputQueue&, std::size_t& sent) override
    {
        sent = 0;
        return IoResult::NotReady;
    }
    void watchRead() override {}
    void watchWrite() override {}
};

// A client that sent a burst and then stops in the middle of a message keeps only that part, not
// the room the burst took.
TEST(ClientRecord, TheInputGivesBackItsRoomOnceItsBytesAreHandled)
{
    ClientConnection client(5, 1, std::make_unique<NoLink>());
    const std::string ping(8, '\x0b');
    for (int i = 0; i < 2000; ++i) {
        client.appendInput(ping.data(), ping.size());
    }
    const std::string half(24, '\x0c');
    client.appendInput(half.data(), half.size());
    EXPECT_GE(client.inputCapacity(), 16000u);
    for (int i = 0; i < 2000; ++i) {
        client.consumeInput(ping.size());
    }
    EXPECT_EQ(client.inputSize(), half.size());
    EXPECT_EQ(std::string(client.input(), client.inputSize()), half);
    EXPECT_LE(client.inputCapacity(), 2048u);
    client.consumeInput(half.size());
    EXPECT_LE(client.inputCapacity(), ClientConnection::kKeptInputCapacity);
}

} // namespace
