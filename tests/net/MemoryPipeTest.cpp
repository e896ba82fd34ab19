/*
 * Exercises an in-memory pair of connected stream ends, where bytes written to one are read from
 * the other. Writing to or closing an end calls the wake set on its peer, and a read tells a
 * stream that is empty for now from one that has ended.
 */
#include "net/MemoryPipe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

// Reads until the result is something other than Done and leaves that in last, so callers can tell
// NotReady from Disconnected.
std::string readAll(ByteStream& end, IoResult& last)
{
    std::string out;
    // Seven bytes make the longer texts take several reads.
    char buffer[7];
    std::size_t got = 0;
    while ((last = end.read(buffer, sizeof buffer, got)) == IoResult::Done) {
        out.append(buffer, got);
    }
    return out;
}

TEST(MemoryPipe, BytesCrossInOrderBothWaysAndWakeTheReader)
{
    auto [a, b] = MemoryPipe::make();
    int wakesOfB = 0;
    b->setWake([&] { ++wakesOfB; });
    ASSERT_EQ(a->write("hello ", 6), IoResult::Done);
    ASSERT_EQ(a->write("world, a longer line", 20), IoResult::Done);
    EXPECT_EQ(wakesOfB, 2);
    IoResult last{};
    EXPECT_EQ(readAll(*b, last), "hello world, a longer line");
    EXPECT_EQ(last, IoResult::NotReady);

    ASSERT_EQ(b->write("back", 4), IoResult::Done);
    EXPECT_EQ(readAll(*a, last), "back");
}

TEST(MemoryPipe, AClosedEndIsReadToItsLastByteThenDisconnected)
{
    auto [a, b] = MemoryPipe::make();
    bool woken = false;
    b->setWake([&] { woken = true; });
    a->write("last", 4);
    // The write has already woken b; without this reset the check below would pass even if close
    // woke nobody.
    woken = false;
    a->close();
    EXPECT_TRUE(woken);
    IoResult last{};
    EXPECT_EQ(readAll(*b, last), "last");
    EXPECT_EQ(last, IoResult::Disconnected);
    EXPECT_EQ(b->write("x", 1), IoResult::Disconnected);
    EXPECT_EQ(a->write("x", 1), IoResult::Disconnected);
}

TEST(MemoryPipe, DroppingAnEndClosesTheStream)
{
    auto [a, b] = MemoryPipe::make();
    a.reset();
    IoResult last{};
    EXPECT_EQ(readAll(*b, last), "");
    EXPECT_EQ(last, IoResult::Disconnected);
}

TEST(MemoryPipe, TwoThreadsMayUseTheTwoEnds)
{
    auto [a, b] = MemoryPipe::make();
    constexpr int kBytes = 100000;
    std::thread writer([&, a = a] {
        for (int i = 0; i < kBytes; ++i) {
            const char c = static_cast<char>(i % 251);
            a->write(&c, 1);
        }
        a->close();
    });
    std::string got;
    IoResult last = IoResult::NotReady;
    // NotReady only means the writer is behind, so reading goes on until its close shows up.
    while (last != IoResult::Disconnected) {
        got += readAll(*b, last);
    }
    writer.join();
    ASSERT_EQ(got.size(), static_cast<std::size_t>(kBytes));
    for (int i = 0; i < kBytes; ++i) {
        ASSERT_EQ(got[i], static_cast<char>(i % 251)) << i;
    }
}

}  // namespace
