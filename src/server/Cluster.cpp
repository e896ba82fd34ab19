#include "server/Cluster.h"

#include "server/ClusterKeys.h"
#include "server/Lobby.h"
#include "server/RoomSnapshot.h"
#include "server/SeatTokens.h"
#include "util/ServerLog.h"
#include "util/Sha256.h"
#include "util/SystemRandom.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// Takes the oldest entry of the waiting list that another live server put there, removing it and
// the entries of servers whose lease ran out on the way, and makes the ticket that lets the
// person it is given to into that server. One script, so two servers never take the same entry.
// KEYS[1] the waiting list; ARGV: this server's id, the key prefix, the ticket's key, its life in ms.
// Answers {entry, address} or nothing.
constexpr const char* kTakeWaitingScript = R"lua(
local entries = redis.call('ZRANGE', KEYS[1], 0, 63)
for _, entry in ipairs(entries) do
  local id = string.match(entry, '^(%S+) ')
  if id ~= ARGV[1] then
    redis.call('ZREM', KEYS[1], entry)
    local address = id and redis.call('GET', ARGV[2] .. 'lease:' .. id)
    if address then
      redis.call('SET', ARGV[3], entry, 'PX', ARGV[4])
      return {entry, address}
    end
  end
end
return false
)lua";

// Spends a ticket made for this server: its entry, or 0 when it names another server (left for
// it), or nothing when it is unknown, spent or expired. KEYS[1] the ticket; ARGV[1] this server's id.
constexpr const char* kSpendTicketScript = R"lua(
local entry = redis.call('GET', KEYS[1])
if not entry then return false end
if string.sub(entry, 1, #ARGV[1] + 1) ~= ARGV[1] .. ' ' then return 0 end
redis.call('DEL', KEYS[1])
return entry
)lua";

// Takes every entry of this server off the waiting list. KEYS[1] the list; ARGV[1] this server's id.
constexpr const char* kForgetOwnScript = R"lua(
local prefix = ARGV[1] .. ' '
for _, entry in ipairs(redis.call('ZRANGE', KEYS[1], 0, -1)) do
  if string.sub(entry, 1, #prefix) == prefix then redis.call('ZREM', KEYS[1], entry) end
end
return 1
)lua";

// A ticket is kept in Redis only as its hash, so whoever reads Redis cannot use one.
// Where a seat is, by the hex of its token's hash: {"here"} when this server took its room over a
// moment ago (for the other person of the room); {"live", address} when its server is there;
// when its server is gone, the room moved to this server under a new id in one step, so exactly
// one server takes it over: {"taken", old home, bytes}, the room's seats naming this server from
// now on; nothing when no seat has the token. ARGV: the prefix, the hash, this server's home, the
// room id here.
constexpr const char* kFindSeatScript = R"lua(
local p = ARGV[1]
local where = redis.call('GET', p .. 'seat:' .. ARGV[2])
if not where then return false end
local home, room = string.match(where, '^(%S+) (%S+)$')
if not home then return false end
if home == ARGV[3] then return {'here'} end
local address = redis.call('GET', p .. 'lease:' .. home)
if address then return {'live', address} end
local key = p .. 'room:' .. home .. ':' .. room
local bytes = redis.call('GET', key)
if not bytes then return false end
local seats = p .. 'seats:' .. home .. ':' .. room
local mine = p .. 'seats:' .. ARGV[3] .. ':' .. ARGV[4]
for _, hash in ipairs(redis.call('SMEMBERS', seats)) do
  redis.call('SET', p .. 'seat:' .. hash, ARGV[3] .. ' ' .. ARGV[4])
  redis.call('SADD', mine, hash)
end
redis.call('DEL', seats, key)
redis.call('SREM', p .. 'rooms:' .. home, room)
redis.call('SET', p .. 'room:' .. ARGV[3] .. ':' .. ARGV[4], bytes)
redis.call('SADD', p .. 'rooms:' .. ARGV[3], ARGV[4])
return {'taken', home, bytes}
)lua";

// Deletes a key only while it holds the value given. KEYS[1] the key; ARGV[1] the value.
constexpr const char* kDeleteIfScript = R"lua(
if redis.call('GET', KEYS[1]) == ARGV[1] then return redis.call('DEL', KEYS[1]) end
return 0
)lua";

// Where a friend's table is: {address, "<home> <room id>"} while its server is there, else nothing.
// KEYS[1] the code's key; ARGV[1] the prefix.
constexpr const char* kFindCodeScript = R"lua(
local where = redis.call('GET', KEYS[1])
if not where then return false end
local home = string.match(where, '^(%S+) ')
local address = home and redis.call('GET', ARGV[1] .. 'lease:' .. home)
if not address then return false end
return {address, where}
)lua";

// A friend's code is the key to its table: Redis keeps its hash only.
std::string codeKey(const std::string& code)
{
    const Sha256::Digest hash = Sha256::of(code.data(), code.size());
    return ClusterKeys::friendCode(ClusterKeys::hex(hash.data(), hash.size()));
}

std::string ticketKey(const RfbTicket& ticket)
{
    const Sha256::Digest hash = Sha256::of(ticket.data(), ticket.size());
    return ClusterKeys::ticket(ClusterKeys::hex(hash.data(), hash.size()));
}

long long nowMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

const std::string kWaitingKey = ClusterKeys::waiting();

// The room id of a waiting-list entry ("<server id> <room id>"), or 0.
int roomOfEntry(const std::string& entry)
{
    const std::size_t space = entry.find(' ');
    return space == std::string::npos ? 0 : std::atoi(entry.c_str() + space + 1);
}

} // namespace

Cluster::Cluster(ClusterSettings settings, Lobby& lobby, std::function<void()> wake)
    : m_settings(std::move(settings)), m_lobby(lobby), m_id(m_settings.address.text()),
      m_redis(std::make_unique<RedisLink>(m_settings.redis.host, m_settings.redis.port, std::move(wake)))
{
    ServerLog::log(LOGLEVEL_INFO, "Cluster: server " + m_id + " shares Redis at " +
                                      m_settings.redis.text() + ", lease " + std::to_string(m_settings.leaseSeconds) + " s");
    renewLease();
}

Cluster::~Cluster()
{
    // The others stop sending people here at once instead of when the lease runs out.
    m_redis->sendAndWait({{"DEL", leaseKey(m_id)}, {"EVAL", kForgetOwnScript, "1", kWaitingKey, m_id}},
                         std::chrono::milliseconds(RedisLink::kTimeoutMs));
}

std::string Cluster::leaseKey(const std::string& serverId) const
{
    return ClusterKeys::lease(serverId);
}

std::string Cluster::waitingEntry(int roomId) const
{
    return m_id + " " + std::to_string(roomId);
}

std::string Cluster::report() const
{
    return "cluster server " + m_id + ", Redis at " + m_settings.redis.text() +
           (redisUp() ? " up" : " unreachable") + "\n";
}

void Cluster::onPass()
{
    m_redis->runAnswers();
    const std::uint64_t comebacks = m_redis->comebacks();
    if (comebacks != m_comebacksSeen) {
        m_comebacksSeen = comebacks;
        renewLease();
        advertiseAll();
    }
    if (std::chrono::steady_clock::now() >= m_nextRenewal) {
        renewLease();
    }
}

void Cluster::renewLease()
{
    // A third of the lease, so two renewals can go astray before the others count it gone.
    const auto every = std::chrono::milliseconds(std::max(1000, m_settings.leaseSeconds * 1000 / 3));
    m_nextRenewal = std::chrono::steady_clock::now() + every;
    const std::string lease = std::to_string(m_settings.leaseSeconds * 1000);
    m_redis->send({{"SET", leaseKey(m_id), m_settings.address.text(), "PX", lease}}, [this](std::vector<RedisReply> replies) {
        if (!replies[0].failed() && !m_everRegistered) {
            m_everRegistered = true;
            ServerLog::log(LOGLEVEL_INFO, "Cluster: server " + m_id + " registered");
        }
    });
}

void Cluster::advertiseAll()
{
    std::vector<RedisCommand> commands{{"EVAL", kForgetOwnScript, "1", kWaitingKey, m_id}};
    const std::string now = std::to_string(nowMilliseconds());
    for (int roomId : m_lobby.waitingRooms()) {
        commands.push_back({"ZADD", kWaitingKey, "NX", now, waitingEntry(roomId)});
    }
    m_redis->send(std::move(commands), nullptr);
}

void Cluster::waitingChanged(int roomId, bool waiting)
{
    if (!m_redis->up()) {
        // Put right by advertiseAll() once Redis is back.
        return;
    }
    if (waiting) {
        m_redis->send({{"ZADD", kWaitingKey, "NX", std::to_string(nowMilliseconds()), waitingEntry(roomId)}}, nullptr);
    } else {
        m_redis->send({{"ZREM", kWaitingKey, waitingEntry(roomId)}}, nullptr);
    }
}

bool Cluster::lookElsewhere(int clientId)
{
    if (!m_redis->up()) {
        return false;
    }
    RfbTicket ticket{};
    if (!SystemRandom::fill(ticket.data(), ticket.size())) {
        return false;
    }
    m_redis->send({{"EVAL", kTakeWaitingScript, "1", kWaitingKey, m_id, ClusterKeys::kPrefix, ticketKey(ticket),
                    std::to_string(kTicketMilliseconds)}},
                  [this, clientId, ticket](std::vector<RedisReply> replies) {
                      const RedisReply& reply = replies[0];
                      std::optional<HostAndPort> there;
                      if (reply.kind == RedisReply::Kind::Array && reply.items.size() == 2) {
                          there = HostAndPort::parse(reply.items[1].text);
                      }
                      if (!there) {
                          m_lobby.seatHere(clientId);
                          return;
                      }
                      RfbGoToServerMsg message;
                      message.ticket = ticket;
                      message.host = there->host;
                      message.port = there->port;
                      if (m_lobby.sendElsewhere(clientId, message)) {
                          ServerLog::log(LOGLEVEL_INFO, "Client " + std::to_string(clientId) + " sent to " + there->text() +
                                                            " to room " + std::to_string(roomOfEntry(reply.items[0].text)) +
                                                            " there, where somebody waits");
                      } else {
                          // Gone meanwhile: the person there still waits for somebody.
                          m_redis->send({{"ZADD", kWaitingKey, "NX", std::to_string(nowMilliseconds()), reply.items[0].text},
                                         {"DEL", ticketKey(ticket)}},
                                        nullptr);
                      }
                  });
    return true;
}

void Cluster::checkTicket(int clientId, const RfbTicket& ticket)
{
    if (!m_redis->up()) {
        ServerLog::log(LOGLEVEL_INFO, "Ticket of client " + std::to_string(clientId) +
                                          " not checked: Redis cannot be reached");
        m_lobby.ticketChecked(clientId, RfbTicketResult::Unavailable, 0);
        return;
    }
    m_redis->send({{"EVAL", kSpendTicketScript, "1", ticketKey(ticket), m_id}}, [this, clientId](std::vector<RedisReply> replies) {
        const RedisReply& reply = replies[0];
        if (reply.failed()) {
            ServerLog::log(LOGLEVEL_INFO, "Ticket of client " + std::to_string(clientId) +
                                              " not checked: Redis cannot be reached");
            m_lobby.ticketChecked(clientId, RfbTicketResult::Unavailable, 0);
        } else if (reply.kind == RedisReply::Kind::Text) {
            m_lobby.ticketChecked(clientId, RfbTicketResult::Seated, roomOfEntry(reply.text));
        } else {
            ServerLog::log(LOGLEVEL_INFO, "Ticket of client " + std::to_string(clientId) +
                                              " refused: unknown, spent, expired or for another server");
            m_lobby.ticketChecked(clientId, RfbTicketResult::Refused, 0);
        }
    });
}

bool Cluster::reclaimElsewhere(int clientId, const RfbSeatToken& token)
{
    if (!m_redis->up()) {
        // Perhaps a seat on a server that is gone: the person tries again, and once Redis is back
        // the seat is found.
        ServerLog::log(LOGLEVEL_INFO, "Seat of client " + std::to_string(clientId) +
                                          " not looked for on the other servers: Redis cannot be reached");
        m_lobby.reclaimAnswered(clientId, RfbReclaimResult::StillConnected);
        return true;
    }
    const SeatTokens::Hash hash = SeatTokens::hashOf(token);
    const int roomId = m_lobby.reserveRoomId();
    m_redis->send({{"EVAL", kFindSeatScript, "0", ClusterKeys::kPrefix, ClusterKeys::hex(hash.data(), hash.size()), m_id,
                    std::to_string(roomId)}},
                  [this, clientId, token, roomId](std::vector<RedisReply> replies) {
                      const RedisReply& reply = replies[0];
                      const std::string what = reply.kind == RedisReply::Kind::Array && !reply.items.empty()
                                                   ? reply.items[0].text
                                                   : std::string();
                      if (reply.failed()) {
                          m_lobby.reclaimAnswered(clientId, RfbReclaimResult::StillConnected);
                      } else if (what == "here") {
                          // Its room came here with the answer before this one, on this thread.
                          m_lobby.reclaimAgain(clientId, token);
                      } else if (what == "live" && reply.items.size() == 2) {
                          sendToSeat(clientId, reply.items[1].text);
                      } else if (what == "taken" && reply.items.size() == 3) {
                          takeOver(clientId, token, roomId, reply.items[1].text, reply.items[2].text);
                      } else {
                          m_lobby.reclaimAnswered(clientId, RfbReclaimResult::NotKept);
                      }
                  });
    return true;
}

bool Cluster::sendWithoutTicket(int clientId, const std::string& address, const std::string& why)
{
    const std::optional<HostAndPort> there = HostAndPort::parse(address);
    RfbGoToServerMsg message;
    // What the person asked for (a seat token, a code) lets them in there; the ticket is only the
    // message's.
    if (!there || !SystemRandom::fill(message.ticket.data(), message.ticket.size())) {
        return false;
    }
    message.host = there->host;
    message.port = there->port;
    if (m_lobby.sendElsewhere(clientId, message)) {
        ServerLog::log(LOGLEVEL_INFO, "Client " + std::to_string(clientId) + " sent to " + there->text() + ", " + why);
    }
    return true;
}

void Cluster::sendToSeat(int clientId, const std::string& address)
{
    if (!sendWithoutTicket(clientId, address, "which holds its seat")) {
        m_lobby.reclaimAnswered(clientId, RfbReclaimResult::NotKept);
    }
}

void Cluster::takeOver(int clientId, const RfbSeatToken& token, int roomId, const std::string& from,
                       const std::string& bytes)
{
    std::optional<RoomSnapshot> snapshot =
        RoomSnapshot::decode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    if (!snapshot) {
        ServerLog::log(LOGLEVEL_ERROR, "Room taken over from " + from + " skipped: its snapshot cannot be read");
        m_lobby.reclaimAnswered(clientId, RfbReclaimResult::NotKept);
        return;
    }
    const int before = snapshot->roomId;
    snapshot->roomId = roomId;
    if (!m_lobby.takeOverRoom(*snapshot)) {
        m_lobby.reclaimAnswered(clientId, RfbReclaimResult::NotKept);
        return;
    }
    ServerLog::log(LOGLEVEL_INFO, "Room " + std::to_string(before) + " of " + from + ", which is gone, taken over as room " +
                                      std::to_string(roomId));
    m_lobby.reclaimAgain(clientId, token);
}

void Cluster::codeChanged(const std::string& code, int roomId, int seconds)
{
    if (seconds > 0) {
        m_redis->send({{"SET", codeKey(code), waitingEntry(roomId), "NX", "PX", std::to_string(seconds * 1000LL)}}, nullptr);
    } else {
        m_redis->send({{"EVAL", kDeleteIfScript, "1", codeKey(code), waitingEntry(roomId)}}, nullptr);
    }
}

bool Cluster::codeElsewhere(int clientId, const std::string& code)
{
    if (!m_redis->up()) {
        return false;
    }
    m_redis->send({{"EVAL", kFindCodeScript, "1", codeKey(code), ClusterKeys::kPrefix}},
                  [this, clientId, code](std::vector<RedisReply> replies) {
                      const RedisReply& reply = replies[0];
                      const std::string where = reply.kind == RedisReply::Kind::Array && reply.items.size() == 2
                                                    ? reply.items[1].text
                                                    : std::string();
                      if (where.empty() || where.rfind(m_id + " ", 0) == 0) {
                          m_lobby.joinByCodeHere(clientId, code);
                          return;
                      }
                      if (!sendWithoutTicket(clientId, reply.items[0].text, "where the friend's table is")) {
                          m_lobby.joinByCodeHere(clientId, code);
                      }
                  });
    return true;
}
