// What browsers cost the web door: opens many WebSocket connections to a door whose streams echo
// what arrives, then prints the process's threads and resident memory per connection, the round
// trip of a 48-byte message with all of them open, and how many such messages a second the door
// carries for 100 busy connections. Usage: bench_webdoor [CONNECTIONS] (default 2000).
#include "WsTestClient.h"
#include "webdoor/WebDoor.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A field of /proc/self/status ("Threads", "VmRSS"), as its number.
long statusField(const std::string& name)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // Matching at position 0 with the colon included accepts only the whole field name at the
        // start of a line.
        if (line.rfind(name + ":", 0) == 0) {
            // atol skips the blanks after the colon and stops at the unit, so "VmRSS: 5120 kB"
            // gives 5120.
            return std::atol(line.c_str() + name.size() + 1);
        }
    }
    return -1;
}

void echo(const std::shared_ptr<ByteStream>& stream)
{
    // The callback is handed to the stream itself, so capturing a shared pointer there could keep
    // the stream alive through its own callback.
    std::weak_ptr<ByteStream> weak = stream;
    stream->setWake([weak] {
        if (auto s = weak.lock()) {
            char buffer[20000];
            std::size_t got = 0;
            // One wake may stand for more bytes than the buffer holds, so reading goes on until a
            // read is no longer Done.
            while (s->read(buffer, sizeof buffer, got) == IoResult::Done) {
                s->write(buffer, got);
            }
        }
    });
}

} // namespace

// Runs its phases in a fixed order: baseline figures, opening, one echo per client, figures again,
// single round trips, then the busy load. The memory and thread figures are taken before the load
// starts, so the sender threads and the list of trips don't count towards the connections.
int main(int argc, char** argv)
{
    // Text that isn't a number becomes 0 and is raised to 1, which keeps the later divisions by
    // connections and the modulo by clients.size() valid.
    const int connections = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    // Both ends of each connection live in this process, so 2000 connections need some 4000
    // descriptors, and the soft limit is raised to the hard one.
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);

    std::mutex lock;
    // Holds the owning pointers, since echo keeps only weak ones. It and the lock are declared
    // before the door, so they outlive the door whose callback uses them.
    std::vector<std::shared_ptr<ByteStream>> streams;
    WebDoorSettings settings;
    settings.address = "127.0.0.1";
    settings.maxConnections = connections + 10;
    WebDoor door(settings, [&](std::shared_ptr<ByteStream> stream, const std::string&) {
        // Must come before the move below, which leaves this pointer empty.
        echo(stream);
        std::lock_guard<std::mutex> hold(lock);
        streams.push_back(std::move(stream));
    });
    if (!door.start()) {
        std::fprintf(stderr, "bench_webdoor: cannot listen\n");
        return 1;
    }
    // Taken once the door has started, so the threads it starts with are in both figures.
    const long threadsBefore = statusField("Threads");
    const long rssBefore = statusField("VmRSS");

    std::vector<std::unique_ptr<WsTestClient>> clients;
    const auto openStart = Clock::now();
    for (int i = 0; i < connections; ++i) {
        auto client = std::make_unique<WsTestClient>();
        // 101 is the HTTP status for switching protocols, the answer to a successful WebSocket
        // upgrade.
        if (!client->connect(door.port()) || client->upgrade(door.port()) != 101) {
            std::fprintf(stderr, "bench_webdoor: connection %d was not let in\n", i);
            return 1;
        }
        clients.push_back(std::move(client));
    }
    const double openSeconds = std::chrono::duration<double>(Clock::now() - openStart).count();
    // One message each, so every stream has had its first bytes.
    const std::string message(48, 'm');
    for (auto& client : clients) {
        client->sendFrame(WsTestClient::kBinary, message);
        client->readFrame();
    }
    const long threadsAfter = statusField("Threads");
    const long rssAfter = statusField("VmRSS");

    std::vector<double> trips;
    for (int i = 0; i < 2000; ++i) {
        // Takes the clients in turn with one message under way at a time: 2000 connections get one
        // trip each, 500 get four.
        WsTestClient& client = *clients[static_cast<std::size_t>(i) % clients.size()];
        const auto start = Clock::now();
        client.sendFrame(WsTestClient::kBinary, message);
        if (!client.readFrame()) {
            std::fprintf(stderr, "bench_webdoor: no echo\n");
            return 1;
        }
        trips.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    // The percentiles are read by index from the sorted trips: 1000 for the median and 1980 for
    // the 99th of 2000.
    std::sort(trips.begin(), trips.end());

    const int busy = std::min(connections, 100);
    std::atomic<long> echoed{0};
    const auto busyStart = Clock::now();
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t) {
        senders.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round) {
                // Thread t takes clients t, t + 4, t + 8 and so on, so no client is shared between
                // threads. All of a thread's messages go out before it reads any echo, which puts
                // up to 25 under way per thread with 100 busy clients.
                for (int c = t; c < busy; c += 4) {
                    clients[static_cast<std::size_t>(c)]->sendFrame(WsTestClient::kBinary, message);
                }
                for (int c = t; c < busy; c += 4) {
                    // Only echoes that arrive are counted, at most 200 x 100 = 20000 for 100
                    // clients.
                    if (clients[static_cast<std::size_t>(c)]->readFrame()) {
                        ++echoed;
                    }
                }
            }
        });
    }
    for (auto& sender : senders) {
        sender.join();
    }
    const double busySeconds = std::chrono::duration<double>(Clock::now() - busyStart).count();

    std::printf("connections open:            %d (let in at %.0f a second)\n", connections, connections / openSeconds);
    std::printf("threads before / after:      %ld / %ld\n", threadsBefore, threadsAfter);
    // VmRSS is in kB, so growth of 20000 over 2000 connections prints as 10.0.
    std::printf("resident memory per browser: %.1f KiB (client sockets of this process included)\n",
                static_cast<double>(rssAfter - rssBefore) / connections);
    std::printf("round trip, 48 bytes:        median %.0f us, 99th percentile %.0f us\n", trips[trips.size() / 2],
                trips[trips.size() * 99 / 100]);
    std::printf("echoed for %d busy browsers: %.0f messages a second\n", busy, echoed / busySeconds);
    // The clients go first, then the door stops while the streams and the lock still exist.
    clients.clear();
    door.stop();
    return 0;
}
