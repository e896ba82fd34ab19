// Over loopback, through one accepted connection: how long an 8-byte message takes from
// sendExactSafe on the server side to its arrival at the peer, and how many bytes per second a
// stream of 291-byte game-state messages reaches.
#include "net/MsgType.h"
#include "net/RfbProtocol.h"
#include "net/SocketClient.h"
#include "util/WireBytes.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Converts to a floating-point count, so parts of a microsecond are kept.
double micros(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

// One thread sends and then reads, so a message leaves only after the one before has arrived, and
// no sample includes waiting behind another message.
void latency(SocketClient& server, SocketClient& client)
{
    constexpr int kMessages = 10000;
    std::vector<double> samples;
    samples.reserve(kMessages);
    char ping[sz_rfbPingMsg] = {static_cast<char>(rfbPing)};
    char got[sz_rfbPingMsg];
    for (int i = 0; i < kMessages; ++i) {
        // Changes one byte per message; the value wraps after 256 messages.
        ping[4] = static_cast<char>(i);
        auto start = Clock::now();
        server.sendExactSafe(ping, sz_rfbPingMsg);
        client.readExact(got, sz_rfbPingMsg);
        samples.push_back(micros(Clock::now() - start));
    }
    // Sorted so that positions give the percentiles: samples[5000] is the median, samples[9900]
    // the p99 and the last one the maximum.
    std::sort(samples.begin(), samples.end());
    std::printf("8-byte message, sendExactSafe to arrival, %d messages: median %.1f us, p99 %.1f us, "
                "max %.1f us\n",
                kMessages, samples[kMessages / 2], samples[kMessages * 99 / 100], samples.back());
}

void throughput(SocketClient& server, SocketClient& client)
{
    constexpr int kMessages = 100000;
    constexpr int kSize = 291;
    std::vector<char> state(kSize, 0);
    state[0] = static_cast<char>(rfbGameState);
    // The length field counts only what follows the header, so the header size is taken off the
    // 291 bytes.
    WireBytes::putInt32(&state[rfbPayloadLengthOffset], kSize - sz_rfbGameStateHeader);

    // Reads on its own thread, because a sender with nobody reading would fill the socket buffers
    // and stall.
    std::thread reader([&] {
        std::vector<char> in(kSize);
        for (int i = 0; i < kMessages; ++i) {
            client.readExact(in.data(), kSize);
        }
    });
    auto start = Clock::now();
    for (int sent = 0; sent < kMessages;) {
        // Hands over the next message only while the queue is within its bound, and otherwise
        // yields and looks again. `sent` rises only with a message handed over, so the reader gets
        // the exact number it waits for.
        if (server.writeQueue.size() <= SocketClient::kMaxQueuedBytes) {
            server.sendExactSafe(state.data(), kSize);
            ++sent;
        } else {
            std::this_thread::yield();
        }
    }
    // Joined before the clock is read, so the time runs until the last byte has arrived and not
    // merely been queued.
    reader.join();
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    double bytes = double(kMessages) * kSize;
    std::printf("291-byte game states, %d messages: %.1f MB/s (%.0f messages/s)\n", kMessages,
                bytes / seconds / 1e6, kMessages / seconds);
}

} // namespace

int main()
{
    SocketClient listener;
    listener.Create();
    // Port 0 lets the system choose a free port, which localPort() reports for the connect below.
    if (!listener.Bind(0, true) || !listener.Listen()) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
        return 1;
    }
    SocketClient client;
    client.Create();
    // Connecting before Accept works on one thread, because the kernel completes the handshake for
    // a listening socket.
    if (!client.Connect("127.0.0.1", listener.localPort())) {
        return 1;
    }
    std::shared_ptr<SocketClient> server = listener.Accept();
    if (server == nullptr) {
        return 1;
    }
    // Both tests share the connection. This one reads back each byte it sent, so the next starts
    // on an empty stream.
    latency(*server, client);
    throughput(*server, client);
    server->Close();
    return 0;
}
