#include "server/RedisSnapshotStore.h"

#include "server/ClusterKeys.h"
#include "server/RoomSnapshot.h"
#include "util/ServerLog.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A room's bytes in place of any before, and the seats of its tokens in place of the ones before.
// KEYS: the room, the room's seats, the server's rooms. ARGV: the prefix, "<home> <room id>",
// the room id, the bytes, then the hex of each token's hash.
constexpr const char* kSaveScript = R"lua(
for _, hash in ipairs(redis.call('SMEMBERS', KEYS[2])) do redis.call('DEL', ARGV[1] .. 'seat:' .. hash) end
redis.call('DEL', KEYS[2])
redis.call('SET', KEYS[1], ARGV[4])
redis.call('SADD', KEYS[3], ARGV[3])
for i = 5, #ARGV do
  redis.call('SET', ARGV[1] .. 'seat:' .. ARGV[i], ARGV[2])
  redis.call('SADD', KEYS[2], ARGV[i])
end
return 1
)lua";

// A room gone, and its seats with it. KEYS: the room, its seats, the server's rooms. ARGV: the
// prefix, the room id.
constexpr const char* kRemoveScript = R"lua(
for _, hash in ipairs(redis.call('SMEMBERS', KEYS[2])) do redis.call('DEL', ARGV[1] .. 'seat:' .. hash) end
redis.call('DEL', KEYS[1], KEYS[2])
redis.call('SREM', KEYS[3], ARGV[2])
return 1
)lua";

// This server's lease renewed and every room kept under its home, as {id, bytes, id, bytes ...}.
// KEYS: the lease, the server's rooms. ARGV: the prefix, the home, the lease in ms.
constexpr const char* kLoadScript = R"lua(
redis.call('SET', KEYS[1], ARGV[2], 'PX', ARGV[3])
local all = {}
for _, id in ipairs(redis.call('SMEMBERS', KEYS[2])) do
  local bytes = redis.call('GET', ARGV[1] .. 'room:' .. ARGV[2] .. ':' .. id)
  if bytes then
    table.insert(all, id)
    table.insert(all, bytes)
  else
    redis.call('SREM', KEYS[2], id)
  end
end
return all
)lua";

constexpr std::chrono::milliseconds kWaitLimit{2 * RedisLink::kTimeoutMs + 200};

} // namespace

RedisSnapshotStore::RedisSnapshotStore(const ClusterSettings& settings)
    : m_settings(settings), m_home(settings.address.text()), m_redis(settings.redis.host, settings.redis.port, nullptr)
{
}

std::string RedisSnapshotStore::name() const
{
    return "Redis at " + m_settings.redis.text() + " (rooms of " + m_home + ")";
}

SnapshotStore::Result RedisSnapshotStore::run(std::vector<RedisCommand> commands)
{
    for (const RedisReply& reply : m_redis.sendAndWait(std::move(commands), kWaitLimit)) {
        if (reply.failed()) {
            if (reply.kind == RedisReply::Kind::Error) {
                ServerLog::log(LOGLEVEL_ERROR, name() + ": " + reply.text);
            }
            return Result::Failed;
        }
    }
    return Result::Done;
}

SnapshotStore::Result RedisSnapshotStore::save(int roomId, std::uint64_t, const std::vector<unsigned char>& bytes)
{
    RedisCommand command{"EVAL",
                         kSaveScript,
                         "3",
                         ClusterKeys::room(m_home, roomId),
                         ClusterKeys::seats(m_home, roomId),
                         ClusterKeys::rooms(m_home),
                         ClusterKeys::kPrefix,
                         m_home + " " + std::to_string(roomId),
                         std::to_string(roomId),
                         std::string(bytes.begin(), bytes.end())};
    // The seats its tokens name, so a server the person comes back to finds the room.
    if (const std::optional<RoomSnapshot> snapshot = RoomSnapshot::decode(bytes.data(), bytes.size())) {
        for (const RoomSnapshot::SeatToken& token : snapshot->tokens) {
            command.push_back(ClusterKeys::hex(token.hash.data(), token.hash.size()));
        }
    }
    return run({std::move(command)});
}

SnapshotStore::Result RedisSnapshotStore::remove(int roomId)
{
    return run({{"EVAL", kRemoveScript, "3", ClusterKeys::room(m_home, roomId), ClusterKeys::seats(m_home, roomId),
                 ClusterKeys::rooms(m_home), ClusterKeys::kPrefix, std::to_string(roomId)}});
}

SnapshotStore::Result RedisSnapshotStore::loadAll(std::vector<SnapshotWrite>& rooms)
{
    rooms.clear();
    std::vector<RedisReply> replies =
        m_redis.sendAndWait({{"EVAL", kLoadScript, "2", ClusterKeys::lease(m_home), ClusterKeys::rooms(m_home),
                              ClusterKeys::kPrefix, m_home, std::to_string(m_settings.leaseSeconds * 1000)}},
                            kWaitLimit);
    const RedisReply& reply = replies[0];
    if (reply.kind != RedisReply::Kind::Array) {
        if (reply.kind == RedisReply::Kind::Error) {
            ServerLog::log(LOGLEVEL_ERROR, name() + ": " + reply.text);
        }
        return Result::Failed;
    }
    for (std::size_t i = 0; i + 1 < reply.items.size(); i += 2) {
        SnapshotWrite room;
        room.roomId = std::atoi(reply.items[i].text.c_str());
        room.bytes.assign(reply.items[i + 1].text.begin(), reply.items[i + 1].text.end());
        rooms.push_back(std::move(room));
    }
    std::sort(rooms.begin(), rooms.end(), [](const SnapshotWrite& a, const SnapshotWrite& b) { return a.roomId < b.roomId; });
    return Result::Done;
}
