/*
 * Exercises a byte queue that one thread fills while another waits on it: order, limits,
 * all-or-nothing removal and waking. Bytes leave in the order they came, across the pieces they
 * arrived in.
 */
#include "net/Queue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

TEST(Queue, TakesBytesFromTheFrontInOrder)
{
    Queue q;
    const unsigned char a[] = {1, 2, 3};
    const unsigned char b[] = {4, 5};
    q.enqueue(a, 3);
    q.enqueue(b, 2);
    // A null pointer or a negative length adds nothing, so the size stays 3 + 2 = 5.
    q.enqueue(nullptr, 4);
    q.enqueue(a, -1);
    EXPECT_EQ(q.size(), 5);

    unsigned char out[8] = {};
    EXPECT_EQ(q.dequeue(out, 4), 4);
    EXPECT_EQ(std::vector<unsigned char>(out, out + 4), std::vector<unsigned char>({1, 2, 3, 4}));
    EXPECT_EQ(q.dequeue(out, 8), 1) << "asking for more than is held takes only what is there";
    EXPECT_EQ(out[0], 5);
    EXPECT_EQ(q.size(), 0);

    q.enqueue(a, 3);
    q.clear();
    EXPECT_EQ(q.size(), 0);
}

TEST(Queue, EnqueueIfAtMostAcceptsUpToTheLimitInOnePiece)
{
    Queue q;
    std::vector<unsigned char> big(9999, 7);
    EXPECT_TRUE(q.enqueueIfAtMost(big.data(), 9999, 9999));
    // The limit is compared with what is held before adding: 9999 passes, 10000 does not. The
    // queue can therefore end up above the limit.
    EXPECT_TRUE(q.enqueueIfAtMost(big.data(), 1, 9999)) << "9999 bytes held still accept";
    EXPECT_EQ(q.size(), 10000);
    EXPECT_FALSE(q.enqueueIfAtMost(big.data(), 1, 9999));
    EXPECT_EQ(q.size(), 10000);
}

TEST(Queue, WaitWakesAsSoonAsBytesArriveAndEndsOnInterrupt)
{
    Queue q;
    EXPECT_FALSE(q.waitForBytes(1, 1ms));

    std::thread producer([&] {
        const unsigned char b[] = {9, 9};
        // Two separate pieces: a waiter woken by the first must go on waiting for the second.
        q.enqueue(b, 1);
        q.enqueue(b, 1);
    });
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(q.waitForBytes(2, 10s));
    // Well under the 10 s timeout, so the wait ended by being woken.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    producer.join();

    // The interrupt may come before the wait begins; it has to be remembered, not just signalled.
    std::thread stopper([&] { q.interrupt(); });
    start = std::chrono::steady_clock::now();
    EXPECT_FALSE(q.waitForBytes(3, 10s));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    stopper.join();
    EXPECT_FALSE(q.waitForBytes(3, 10s)) << "an interrupted queue never waits again";
    // Two bytes are still held, and enough bytes win over the interrupt.
    EXPECT_TRUE(q.waitForBytes(2, 10s));
}

TEST(Queue, DequeueIfAtLeastTakesAllOrNothing)
{
    Queue q;
    const unsigned char a[] = {1, 2, 3};
    q.enqueue(a, 3);
    unsigned char out[4] = {9, 9, 9, 9};
    EXPECT_FALSE(q.dequeueIfAtLeast(out, 4));
    EXPECT_EQ(q.size(), 3) << "nothing taken";
    EXPECT_EQ(out[0], 9);
    EXPECT_TRUE(q.dequeueIfAtLeast(out, 0));
    EXPECT_TRUE(q.dequeueIfAtLeast(out, 2));
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(q.size(), 1);
}
