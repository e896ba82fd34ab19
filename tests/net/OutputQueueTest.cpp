#include "net/OutputQueue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Kind = OutputQueue::Kind;
using Push = OutputQueue::Push;

std::string drain(OutputQueue& q)
{
    std::string out;
    while (!q.empty()) {
        const char* data[4];
        std::size_t lengths[4];
        const int n = q.peek(data, lengths, 4);
        for (int i = 0; i < n; ++i) {
            out.append(data[i], lengths[i]);
            q.consume(lengths[i]);
        }
    }
    return out;
}

TEST(OutputQueue, AQueueOverItsLimitRefusesButOneAtTheLimitAccepts)
{
    OutputQueue q;
    EXPECT_EQ(q.push(std::string(OutputQueue::kMaxQueuedBytes, 'a').data(), OutputQueue::kMaxQueuedBytes, Kind::Essential),
              Push::Queued);
    EXPECT_EQ(q.push("b", 1, Kind::Essential), Push::Queued) << "9999 bytes held still accept";
    EXPECT_EQ(q.push("c", 1, Kind::Essential), Push::Full);
    EXPECT_EQ(q.size(), OutputQueue::kMaxQueuedBytes + 1);
}

// A client that falls behind goes without chat first: chat stops at the backlog limit, and a game
// state that finds the queue full pushes out the chat lines of which nothing was sent yet.
TEST(OutputQueue, ChatGivesWayToGames)
{
    OutputQueue q;
    const std::string line(1000, 'x');
    int queued = 0;
    for (int i = 0; i < 20; ++i) {
        queued += q.push(line.data(), line.size(), Kind::Chat) == Push::Queued ? 1 : 0;
    }
    EXPECT_EQ(queued, 5) << "chat is queued only while at most 4999 bytes wait";

    const std::string state(4000, 's');
    ASSERT_EQ(q.push(state.data(), state.size(), Kind::Essential), Push::Queued);
    ASSERT_EQ(q.push(state.data(), state.size(), Kind::Essential), Push::Queued);
    EXPECT_EQ(q.size(), 13000u);
    // Over the limit: the chat lines go, the states stay, the new one fits.
    ASSERT_EQ(q.push("new", 3, Kind::Essential), Push::Queued);
    EXPECT_EQ(drain(q), state + state + "new");
}

TEST(OutputQueue, AHalfSentChatLineIsFinishedNotCut)
{
    OutputQueue q;
    q.push("0123456789", 10, Kind::Chat);
    q.push("abcdefghij", 10, Kind::Chat);
    q.consume(4);
    // 16 + 9990 bytes: over the limit until the untouched chat line goes, then under it.
    const std::string big(OutputQueue::kMaxQueuedBytes - 9, 'g');
    ASSERT_EQ(q.push(big.data(), big.size(), Kind::Essential), Push::Queued);
    ASSERT_EQ(q.push("!", 1, Kind::Essential), Push::Queued);
    EXPECT_EQ(drain(q), "456789" + big + "!");
}

TEST(OutputQueue, PiecesComeOutInOrderAcrossPartialSends)
{
    OutputQueue q;
    q.push("one", 3, Kind::Essential);
    q.push("two", 3, Kind::Chat);
    q.push("three", 5, Kind::Essential);
    const char* data[2];
    std::size_t lengths[2];
    ASSERT_EQ(q.peek(data, lengths, 2), 2);
    EXPECT_EQ(std::string(data[0], lengths[0]), "one");
    q.consume(4);
    ASSERT_EQ(q.peek(data, lengths, 2), 2);
    EXPECT_EQ(std::string(data[0], lengths[0]), "wo");
    EXPECT_EQ(std::string(data[1], lengths[1]), "three");
    EXPECT_EQ(drain(q), "wothree");
    EXPECT_TRUE(q.empty());
}

// Only the latest game state, client list and turn-limit notice count: a newer one replaces one of
// its kind not yet begun and goes to the back, so whatever was queued between them keeps its
// order; one already begun goes out whole. However many come, the queue stays small.
TEST(OutputQueue, ANewerStateListOrLimitReplacesOneNotYetBegun)
{
    OutputQueue q;
    q.push("S1", 2, Kind::GameState);
    q.push("L1", 2, Kind::ClientList);
    q.push("T1", 2, Kind::TurnLimit);
    q.push("hi", 2, Kind::Chat);
    q.push("P", 1, Kind::Essential);
    EXPECT_EQ(q.push("S2", 2, Kind::GameState), Push::Replaced);
    EXPECT_EQ(q.push("T2", 2, Kind::TurnLimit), Push::Replaced);
    EXPECT_EQ(drain(q), "L1hiPS2T2");

    q.push("S3", 2, Kind::GameState);
    q.consume(1);
    q.push("S4", 2, Kind::GameState);
    q.push("S5", 2, Kind::GameState);
    EXPECT_EQ(drain(q), "3S5") << "a state begun is finished, then only the latest";

    const std::string state(3000, 's');
    for (int i = 0; i < 1000; ++i) {
        ASSERT_NE(q.push(state.data(), state.size(), Kind::GameState), Push::Full);
        ASSERT_NE(q.push(state.data(), 100, Kind::ClientList), Push::Full);
        ASSERT_NE(q.push(state.data(), 20, Kind::TurnLimit), Push::Full);
    }
    EXPECT_EQ(q.size(), 3120u);
}

} // namespace
