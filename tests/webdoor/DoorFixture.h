#pragma once

#include "WsTestClient.h"
#include "net/ByteStream.h"
#include "webdoor/WebDoor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Polls `condition` for up to `timeoutMs`.
template <typename F>
bool eventually(F condition, int timeoutMs = 3000)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < until) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

// Stands in for the game server: keeps every stream the door hands over and, when asked, sends
// back whatever arrives on it.
class FakeReceiver {
public:
    void adopt(std::shared_ptr<ByteStream> stream)
    {
        if (m_echo) {
            std::weak_ptr<ByteStream> weak = stream;
            stream->setWake([weak] {
                if (auto s = weak.lock()) {
                    char buffer[20000];
                    std::size_t got = 0;
                    while (s->read(buffer, sizeof buffer, got) == IoResult::Done) {
                        s->write(buffer, got);
                    }
                }
            });
        }
        std::lock_guard<std::mutex> hold(m_lock);
        m_streams.push_back(std::move(stream));
    }
    void echo() { m_echo = true; }
    std::size_t count()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_streams.size();
    }
    // The i-th stream handed over, once it is there.
    std::shared_ptr<ByteStream> stream(std::size_t i)
    {
        eventually([&] { return count() > i; });
        std::lock_guard<std::mutex> hold(m_lock);
        return i < m_streams.size() ? m_streams[i] : nullptr;
    }

private:
    std::mutex m_lock;
    std::vector<std::shared_ptr<ByteStream>> m_streams;
    bool m_echo = false;
};

// Reads from a stream until `length` bytes came or the stream ended.
inline std::string readStream(ByteStream& stream, std::size_t length, int timeoutMs = 3000)
{
    std::string got;
    eventually(
        [&] {
            char buffer[4096];
            std::size_t n = 0;
            while (stream.read(buffer, sizeof buffer, n) == IoResult::Done) {
                got.append(buffer, n);
            }
            return got.size() >= length;
        },
        timeoutMs);
    return got;
}

// Whether the stream reports its end within the time.
inline bool streamEnded(ByteStream& stream, int timeoutMs = 3000)
{
    return eventually(
        [&] {
            char buffer[4096];
            std::size_t n = 0;
            IoResult result;
            while ((result = stream.read(buffer, sizeof buffer, n)) == IoResult::Done) {
            }
            return result == IoResult::Disconnected;
        },
        timeoutMs);
}

class DoorTest : public ::testing::Test {
protected:
    // Starts a door on a free port of 127.0.0.1 with `settings` (address and port are set here).
    void startDoor(WebDoorSettings settings = {})
    {
        settings.address = "127.0.0.1";
        settings.port = 0;
        m_door = std::make_unique<WebDoor>(settings, [this](std::shared_ptr<ByteStream> s, const std::string&) { receiver.adopt(std::move(s)); });
        ASSERT_TRUE(m_door->start());
        m_port = m_door->port();
        ASSERT_GT(m_port, 0);
    }
    // A client through the upgrade.
    std::unique_ptr<WsTestClient> player()
    {
        auto client = std::make_unique<WsTestClient>();
        EXPECT_TRUE(client->connect(m_port));
        EXPECT_EQ(client->upgrade(m_port), 101);
        return client;
    }

    FakeReceiver receiver;
    std::unique_ptr<WebDoor> m_door;
    int m_port = -1;
};
