#pragma once

#include "server/ClusterSettings.h"
#include "server/LobbyPeers.h"
#include "server/RedisLink.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class Lobby;

// This server as one of many that share a Redis (docs/cluster.md). It registers the server under
// a lease it renews, keeps the rooms where one person waits in the cluster's waiting list, sends a
// person who finds nobody waiting here to a server where somebody waits (with a one-time ticket),
// and checks the tickets presented here. Redis is reached only through the link's own thread:
// every call here returns at once, and the answers are played on the loop's thread at onPass().
// While Redis cannot be reached the server is a server alone: everybody is seated here, tickets
// are answered "unavailable", and once Redis is back the lease and the waiting list catch up.
class Cluster : public LobbyPeers {
public:
    // How long a ticket may take from the server that made it to the one it names.
    static constexpr int kTicketMilliseconds = 30000;

    // Starts the link; `wake` asks the loop, from any thread, for a pass.
    Cluster(ClusterSettings settings, Lobby& lobby, std::function<void()> wake);
    // Ends the registration (within a short bound) and stops the link.
    ~Cluster() override;
    Cluster(const Cluster&) = delete;
    Cluster& operator=(const Cluster&) = delete;

    // Once a pass, on the loop thread under the server lock: the answers that came back, the
    // lease's renewal, and the catch-up after Redis came back.
    void onPass();

    bool redisUp() const { return m_redis->up(); }
    const std::string& serverId() const { return m_id; }
    // Lines for the admin interface's "/health".
    std::string report() const;

    bool lookElsewhere(int clientId) override;
    void checkTicket(int clientId, const RfbTicket& ticket) override;
    void waitingChanged(int roomId, bool waiting) override;
    bool reclaimElsewhere(int clientId, const RfbSeatToken& token) override;
    void codeChanged(const std::string& code, int roomId, int seconds) override;
    bool codeElsewhere(int clientId, const std::string& code) override;

private:
    std::string leaseKey(const std::string& serverId) const;
    // This server's entry of the waiting list for a room.
    std::string waitingEntry(int roomId) const;
    void renewLease();
    // The waiting list made to hold exactly this server's waiting rooms.
    void advertiseAll();
    // Sends the person to the server at `address` with a ticket nobody checks (they ask there for
    // what they asked here); false when the address is no HOST:PORT or no ticket could be made.
    bool sendWithoutTicket(int clientId, const std::string& address, const std::string& why);
    // The seat of a reclaim is on the live server at `address`: the person is sent there.
    void sendToSeat(int clientId, const std::string& address);
    // The room of a reclaim, whose server `from` is gone, moved here in Redis: it is restored as
    // room `roomId` and the reclaim handled again.
    void takeOver(int clientId, const RfbSeatToken& token, int roomId, const std::string& from, const std::string& bytes);

    ClusterSettings m_settings;
    Lobby& m_lobby;
    // Its home, the address clients reach it at: its lease and its rooms go by it.
    std::string m_id;
    std::chrono::steady_clock::time_point m_nextRenewal{};
    std::uint64_t m_comebacksSeen = 0;
    bool m_everRegistered = false;
    // Last: it goes first, so no answer runs on a half-gone cluster.
    std::unique_ptr<RedisLink> m_redis;
};
