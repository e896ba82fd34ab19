#pragma once

#include "server/ClusterSettings.h"
#include "server/RedisLink.h"
#include "server/SnapshotStore.h"

#include <memory>
#include <string>

// The room snapshots of a server of a cluster, in the cluster's Redis under the server's home
// (ClusterKeys.h), each with the seats its tokens name, so that another server can take a room
// over when this one is gone. loadAll() also renews this server's lease, in the same step, so no
// other server takes over a room this one is restoring. Called on the snapshot writer's thread
// only; each call waits at most about a second for Redis.
class RedisSnapshotStore : public SnapshotStore {
public:
    explicit RedisSnapshotStore(const ClusterSettings& settings);

    Result save(int roomId, std::uint64_t sequence, const std::vector<unsigned char>& bytes) override;
    Result remove(int roomId) override;
    Result loadAll(std::vector<SnapshotWrite>& rooms) override;
    std::string name() const override;

private:
    Result run(std::vector<RedisCommand> commands);

    ClusterSettings m_settings;
    std::string m_home;
    RedisLink m_redis;
};
