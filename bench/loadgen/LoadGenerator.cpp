/*
 * Drives many simulated clients against servers on the loopback address, all from one thread and
 * one epoll loop. The loop in run() starts connections at a set rate, passes socket events to the
 * client they belong to and regularly checks the timers. A client connects, waits for the server's
 * version text, sends its opening messages and then acts on each decoded message: a player answers
 * game states with moves, other behaviours end after one exchange. Lost or redirected clients go
 * into a retry queue and connect again from the same loop. The count of unfinished connections
 * limits new ones, so every path out of connecting or awaiting the version must lower it once.
 */
#include "LoadGenerator.h"

#include "model/HandIds.h"
#include "model/RfbCardClass.h"
#include "net/MessageCodec.h"
#include "util/WireBytes.h"
#include "util/Random.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace std::chrono;

// Well inside the roughly three seconds the server gives a silent client, so one late ping does
// not cost the connection.
constexpr auto kPingInterval = seconds(1);
constexpr auto kConnectRetryPause = milliseconds(500);
constexpr int kMaxConnectAttempts = 5;
// How long one soak cycle may take before it counts as failed: the server gives a silent
// client about three seconds.
constexpr auto kCycleDeadline = seconds(15);
// A connection whose final ACK met a full accept queue (the server listens with a backlog of 5)
// can look established here while the server never saw it: with no version text by then, the
// client connects again.
constexpr auto kVersionWait = seconds(5);
// A player coming back tries as the app does: after a second, then every second for a minute.
constexpr auto kComeBackPause = seconds(1);
constexpr int kComeBackAttempts = 60;

// Gives 20 seconds up to just under 60, drawn anew for each line, so the clients do not all chat
// at the same moment.
microseconds chatPause()
{
    return microseconds(20'000'000 + Random::below(40'000'000));
}

} // namespace

LoadGenerator::LoadGenerator(int port) : m_port(port), m_epoll(epoll_create1(EPOLL_CLOEXEC)) {}

LoadGenerator::~LoadGenerator()
{
    for (Client& c : m_clients) {
        if (c.fd >= 0) {
            ::close(c.fd);
        }
    }
    ::close(m_epoll);
}

// Only records the client; run() connects it later. The index is its place in m_clients, and both
// the epoll events and the retry queue refer to it by that number, so clients must not be removed
// or reordered.
void LoadGenerator::addClient(Behaviour behaviour, int joinMode)
{
    Client c;
    c.index = static_cast<int>(m_clients.size());
    c.behaviour = behaviour;
    c.joinMode = joinMode;
    m_clients.push_back(std::move(c));
}

// Counts the clients that hold a socket: connecting, awaiting the version or running.
int LoadGenerator::openClients() const
{
    return static_cast<int>(std::count_if(m_clients.begin(), m_clients.end(), [](const Client& c) {
        return c.state != State::Done && c.state != State::Waiting;
    }));
}

int LoadGenerator::liveClients() const
{
    return static_cast<int>(std::count_if(m_clients.begin(), m_clients.end(),
                                          [](const Client& c) { return c.state == State::Running; }));
}

int LoadGenerator::awaitingVersion() const
{
    return static_cast<int>(std::count_if(m_clients.begin(), m_clients.end(),
                                          [](const Client& c) { return c.state == State::AwaitVersion; }));
}

// Unlike openClients(), this includes clients waiting for another try, so a run that stops when
// idle does not stop while a retry is due.
int LoadGenerator::pendingClients() const
{
    return static_cast<int>(std::count_if(m_clients.begin(), m_clients.end(),
                                          [](const Client& c) { return c.state != State::Done; }));
}

// Asks for writability only while something waits to be sent. A connected socket with room in its
// buffer is nearly always writable, and epoll would wake the loop again and again for nothing.
void LoadGenerator::updateInterest(Client& c)
{
    epoll_event ev{};
    ev.events = EPOLLIN | (c.wantWrite ? EPOLLOUT : 0u);
    ev.data.u32 = static_cast<uint32_t>(c.index);
    epoll_ctl(m_epoll, EPOLL_CTL_MOD, c.fd, &ev);
}

// Begins a connect that does not block; its outcome arrives later as a writable event and is read
// in onWritable(). A port set by a redirect goes before the generator's own.
void LoadGenerator::startConnect(Client& c)
{
    ++c.attempts;
    c.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (c.fd < 0) {
        ++m_counters.connectFailures;
        c.state = State::Done;
        return;
    }
    int on = 1;
    setsockopt(c.fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(c.port > 0 ? c.port : m_port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int r = ::connect(c.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    c.state = State::Connecting;
    c.wantWrite = true;
    // Starts again with each attempt, so a retried cycle gets the full time.
    c.deadline = SteadyClock::now() + kCycleDeadline;
    ++m_connecting;
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLOUT;
    ev.data.u32 = static_cast<uint32_t>(c.index);
    epoll_ctl(m_epoll, EPOLL_CTL_ADD, c.fd, &ev);
    if (r < 0 && errno != EINPROGRESS) {
        onWritable(c);
    }
}

// A writable socket means one of two things: while connecting, that the attempt has ended, well or
// badly; afterwards, that there is room again for bytes left in the out buffer.
void LoadGenerator::onWritable(Client& c)
{
    if (c.state == State::Connecting) {
        int error = 0;
        socklen_t len = sizeof error;
        getsockopt(c.fd, SOL_SOCKET, SO_ERROR, &error, &len);
        if (error != 0) {
            --m_connecting;
            epoll_ctl(m_epoll, EPOLL_CTL_DEL, c.fd, nullptr);
            ::close(c.fd);
            c.fd = -1;
            // A server a redirect named that is not there (gone before its lease ran out): back to
            // the first port.
            const bool back = c.comingBack || c.port > 0;
            // The flag above is worked out before the port is cleared, because the port is the
            // only sign that a redirect led here.
            c.port = 0;
            // attempts already includes the one that just failed, so with a limit of 5 there is a
            // first try and four more, and the fifth failure is final.
            if (c.attempts < (back ? kComeBackAttempts : kMaxConnectAttempts)) {
                c.state = State::Waiting;
                c.nextAttempt = SteadyClock::now() + (back ? kComeBackPause : kConnectRetryPause);
                m_retries.push_back(static_cast<std::size_t>(c.index));
            } else {
                ++m_counters.connectFailures;
                c.state = State::Done;
                if (c.behaviour != Behaviour::Player) {
                    ++m_counters.cyclesFailed;
                }
            }
            return;
        }
        // Still counted in m_connecting: the place is freed only when the version text arrives or
        // the client gives up.
        c.state = State::AwaitVersion;
        c.versionDeadline = SteadyClock::now() + kVersionWait;
        c.wantWrite = false;
        updateInterest(c);
        return;
    }
    flush(c);
}

// Sends at once as much as the socket takes. A failed send ends the client inside this call, so
// its state may have changed when the call returns.
void LoadGenerator::queue(Client& c, const char* bytes, int length)
{
    c.out.insert(c.out.end(), bytes, bytes + length);
    flush(c);
}

void LoadGenerator::flush(Client& c)
{
    while (!c.out.empty()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error; without it SIGPIPE
        // would end the whole generator.
        ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                break;
            }
            finish(c, false);
            return;
        }
        // send() may take only part of the buffer; the rest stays in front and goes out next.
        c.out.erase(c.out.begin(), c.out.begin() + n);
    }
    bool want = !c.out.empty();
    // The system call is made only when the wish to write has changed, not after every message.
    if (want != c.wantWrite) {
        c.wantWrite = want;
        updateInterest(c);
    }
}

// Ends a client and books the result. intended tells whether this ending is a success for its
// behaviour. A second call on a client that is done changes nothing, so callers need not know
// whether a failed send already ended it.
void LoadGenerator::finish(Client& c, bool intended)
{
    if (c.state == State::Done) {
        return;
    }
    if (c.state == State::Connecting || c.state == State::AwaitVersion) {
        --m_connecting;
    }
    const bool soak = c.behaviour != Behaviour::Player && c.behaviour != Behaviour::Churner;
    // Lost while playing, or while on its way back (a proxy may take the connection and drop it).
    if (m_reclaim && !intended && c.behaviour == Behaviour::Player && c.extension && c.token &&
        (c.state == State::Running || c.comingBack)) {
        comeBack(c);
        return;
    }
    // A churner and a soak client count either way, as done or failed; for a player only an ending
    // that was not intended is counted.
    if (c.behaviour == Behaviour::Churner) {
        ++(intended ? m_counters.churnsDone : m_counters.churnsFailed);
    } else if (soak) {
        ++(intended ? m_counters.cyclesDone : m_counters.cyclesFailed);
    } else if (!intended) {
        ++m_counters.unexpectedDisconnects;
    }
    if (c.fd >= 0) {
        epoll_ctl(m_epoll, EPOLL_CTL_DEL, c.fd, nullptr);
        ::close(c.fd);
        c.fd = -1;
    }
    c.state = State::Done;
    // Finished clients stay in the list until the generator is destroyed, so their buffers are
    // asked to give back their memory here.
    c.in.clear();
    c.in.shrink_to_fit();
    c.out.clear();
    c.out.shrink_to_fit();
}

// Puts a lost player back in the retry queue to ask for its old seat. It is called again when a
// try on the way back fails, and must then keep what was noted at the first loss.
void LoadGenerator::comeBack(Client& c)
{
    if (!m_lostOne) {
        // What this generator's clients held when the server went: counted before any of them
        // notices.
        m_lostOne = true;
        m_counters.pairedAtLoss = std::count_if(m_clients.begin(), m_clients.end(), [](const Client& k) { return k.paired; });
    }
    // Only the first loss sets lostAt, so the time reported later covers the whole outage, failed
    // tries included.
    if (!c.comingBack) {
        ++m_counters.connectionsLost;
        c.lostAt = SteadyClock::now();
    }
    dropSocket(c);
    c.paired = false;
    c.seatBack = false;
    c.resumed = false;
    c.lastStage = -1;
    c.comingBack = true;
    c.ask = Client::Ask::Reclaim;
    c.nextReclaim = {};
    c.port = 0;
    c.attempts = 0;
    c.state = State::Waiting;
    // One second plus up to a quarter of a second, so that players lost together do not all return
    // at the same instant.
    c.nextAttempt = SteadyClock::now() + kComeBackPause + milliseconds(Random::below(250));
    m_retries.push_back(static_cast<std::size_t>(c.index));
}

// Moves the client to the port the server named and connects again without a pause. The attempts
// start from zero, because they were made against another server.
void LoadGenerator::follow(Client& c, const RfbGoToServerMsg& goTo)
{
    ++m_counters.redirects;
    dropSocket(c);
    c.lastStage = -1;
    c.port = goTo.port;
    // One on its way back asks the server named for its seat; one sent on from a join, with the
    // ticket.
    if (c.ask != Client::Ask::Reclaim) {
        c.ask = Client::Ask::Ticket;
        c.ticket = goTo.ticket;
    }
    c.attempts = 0;
    c.state = State::Waiting;
    c.nextAttempt = SteadyClock::now();
    m_retries.push_back(static_cast<std::size_t>(c.index));
}

// Gives one entry for each resumed client, so a table where both players resumed appears twice.
std::vector<std::pair<int, int>> LoadGenerator::resumedTables() const
{
    std::vector<std::pair<int, int>> tables;
    for (const Client& c : m_clients) {
        if (c.resumed) {
            tables.push_back(c.table);
        }
    }
    return tables;
}

// Closes up to n clients that are running or awaiting the version. They end as intended, so none
// of them counts as a loss or tries to come back.
void LoadGenerator::closeClients(int n)
{
    for (Client& c : m_clients) {
        if (n == 0) {
            break;
        }
        if (c.state == State::Running || c.state == State::AwaitVersion) {
            finish(c, true);
            --n;
        }
    }
}

// Reads until the socket has nothing more to give, and only then looks at the bytes, so one
// wake-up handles all that has arrived.
void LoadGenerator::onReadable(Client& c)
{
    char chunk[16384];
    while (true) {
        ssize_t n = ::recv(c.fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            c.in.insert(c.in.end(), chunk, chunk + n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // End of stream or an error: for the misbehaving soak clients that is the server doing
        // its job; a polite cycle that is dropped before its reply failed.
        const bool expected = c.behaviour == Behaviour::WrongVersion || c.behaviour == Behaviour::Silent ||
                              c.behaviour == Behaviour::OversizedLength;
        finish(c, expected);
        return;
    }
    if (c.state == State::AwaitVersion) {
        // The version text may come in pieces; nothing is consumed until all of it is there.
        if (static_cast<int>(c.in.size()) < sz_rfbProtocolVersionMsg) {
            return;
        }
        onVersion(c);
        // The client may already have ended, as one that sends half a message does. Otherwise the
        // buffer may hold messages that came right behind the version text, so decoding goes on at
        // once.
        if (c.state != State::Running) {
            return;
        }
    }
    // After an unknown type or a bad length there is no telling where the next message begins, so
    // the connection cannot go on.
    if (!drainMessages(c)) {
        ++m_counters.protocolErrors;
        finish(c, c.behaviour != Behaviour::Player);
    }
}

// Takes the client from awaiting the version to running and sends its opening messages. What it
// sends depends on the behaviour, on whether the server offered the extension, and on whether the
// client is joining, reclaiming a seat or presenting a ticket.
void LoadGenerator::onVersion(Client& c)
{
    // A server may offer the extension; these clients speak the base protocol and answer with its
    // text, which declines it.
    if (RfbProtocol::versionOf(c.in.data()) == ProtocolVersion::Other) {
        ++m_counters.protocolErrors;
        finish(c, false);
        return;
    }
    // Players who prove keys or come back for their seats take the extension when it is offered.
    const bool offered = RfbProtocol::versionOf(c.in.data()) == ProtocolVersion::Extended;
    const bool extension = m_keys && c.behaviour == Behaviour::Player && offered;
    // What remains must start at a message boundary, because drainMessages() reads from the front
    // of the buffer.
    c.in.erase(c.in.begin(), c.in.begin() + sz_rfbProtocolVersionMsg);
    --m_connecting;
    c.state = State::Running;
    // A player counts once, not again on its way back or to another server.
    if ((c.behaviour == Behaviour::Player || c.behaviour == Behaviour::Polite) && c.ask == Client::Ask::Join) {
        ++m_counters.connected;
    }
    // The local flag means that a key will be proved; c.extension also covers players who only
    // want to reclaim seats. These speak the extension but send their join straight away.
    c.extension = extension || (m_reclaim && c.behaviour == Behaviour::Player && offered);
    const std::string version = c.extension ? RfbProtocol::extendedVersionMessage() : RfbProtocol::versionMessage();
    RfbClientIdentityMsg record;
    record.client.clientId = 5;
    std::snprintf(record.client.name, sizeof record.client.name, "load%d", c.index);
    std::snprintf(record.client.fbid, sizeof record.client.fbid, "fbid");
    record.client.profilePicId = static_cast<unsigned char>(c.index % 256);
    const std::string identity = MessageCodec::encoded(record);

    // No join is sent here: the answer to the reclaim or the ticket decides in onMessage() whether
    // one is still needed.
    if (c.extension && c.ask != Client::Ask::Join) {
        const std::string ask = c.ask == Client::Ask::Reclaim && c.token ? MessageCodec::encoded(RfbReclaimSeatMsg{*c.token})
                                                                         : MessageCodec::encoded(RfbPresentTicketMsg{c.ticket});
        const std::string hello = version + identity + ask;
        queue(c, hello.data(), static_cast<int>(hello.size()));
        c.nextPing = SteadyClock::now() + kPingInterval;
        c.nextChat = SteadyClock::now() + chatPause();
        return;
    }
    switch (c.behaviour) {
    case Behaviour::Player:
    case Behaviour::Churner:
    case Behaviour::Polite: {
        if (extension) {
            // The key first: a game begun before it is proved is not the player's.
            c.key = PlayerKey::generate();
            // The join is held back until the key result arrives, and onMessage() sends it then.
            const std::string hello = version + identity + MessageCodec::encoded(RfbKeyChallengeMsg{});
            queue(c, hello.data(), static_cast<int>(hello.size()));
        } else {
            queue(c, version.data(), static_cast<int>(version.size()));
            queue(c, identity.data(), static_cast<int>(identity.size()));
            sendJoin(c);
        }
        c.nextPing = SteadyClock::now() + kPingInterval;
        c.nextChat = SteadyClock::now() + chatPause();
        break;
    }
    // After this text the client only waits. Being cut off by the server is its success, and
    // passing the cycle deadline its failure.
    case Behaviour::WrongVersion: {
        const char wrong[] = "RFB 003.007\n";
        queue(c, wrong, sz_rfbProtocolVersionMsg);
        break;
    }
    case Behaviour::HalfMessage: {
        // The version text whole, but only the first 24 bytes of the identity, and then the client
        // closes the connection itself.
        std::string half = version + identity.substr(0, 24);
        queue(c, half.data(), static_cast<int>(half.size()));
        finish(c, true);
        break;
    }
    case Behaviour::Silent:
        break;
    case Behaviour::OversizedLength: {
        // A chat header whose length no buffer holds.
        std::string bad = version + MessageCodec::encoded(RfbChatMsg{}).substr(0, sz_rfbChatHeader);
        // Overwrites the length field of the chat header, which lies behind the version text; no
        // payload follows.
        WireBytes::putInt32(bad.data() + sz_rfbProtocolVersionMsg + rfbPayloadLengthOffset, 50000);
        queue(c, bad.data(), static_cast<int>(bad.size()));
        break;
    }
    }
}

// Handles every complete message in the buffer and keeps an unfinished one for the next read.
// Returns false only when the bytes cannot be cut into messages.
bool LoadGenerator::drainMessages(Client& c)
{
    std::size_t pos = 0;
    while (c.state == State::Running && pos < c.in.size()) {
        const std::span<const char> input(c.in.data() + pos, c.in.size() - pos);
        const MessageCodec::Decoded decoded = MessageCodec::decodeFirst(FrameReceiver::Client, input, c.extension);
        if (decoded.cut.kind == FrameCut::Incomplete) {
            break;
        }
        if (decoded.cut.kind == FrameCut::UnknownType || decoded.cut.kind == FrameCut::BadLength) {
            return false;
        }
        if (decoded.cut.kind == FrameCut::Message) {
            if (decoded.message) {
                onMessage(c, *decoded.message);
            } else {
                // The frame was whole but its content could not be decoded; it is counted and
                // stepped over, and the stream goes on.
                ++m_counters.protocolErrors;
            }
        }
        pos += static_cast<std::size_t>(decoded.cut.length);
    }
    // A message may have ended the client or sent it to another server, which empties the buffer;
    // pos would then point past its end.
    if (c.state == State::Running) {
        c.in.erase(c.in.begin(), c.in.begin() + static_cast<std::ptrdiff_t>(pos));
    }
    return true;
}

// Acts on one decoded message. Several branches end the client or drop its socket, so a caller
// must look at the state again before it touches the buffers.
void LoadGenerator::onMessage(Client& c, const RfbMessage& message)
{
    if (const auto* identity = std::get_if<RfbClientIdentityMsg>(&message)) {
        c.id = identity->client.clientId;
    } else if (const auto* state = std::get_if<RfbGameStateMsg>(&message)) {
        if (c.behaviour == Behaviour::Churner) {
            // For a churner the first game state is the goal: the time since its join request is
            // noted and the visit is over.
            m_joinLatencies.push_back(
                static_cast<std::uint32_t>(duration_cast<microseconds>(SteadyClock::now() - c.joinSentAt).count()));
            finish(c, true);
            return;
        }
        onGameState(c, state->state);
    } else if (std::holds_alternative<RfbClientListMsg>(message)) {
        if (c.behaviour == Behaviour::Polite) {
            finish(c, true);
        }
    } else if (std::holds_alternative<RfbChatMsg>(message) || std::holds_alternative<RfbChatFromMsg>(message)) {
        ++m_counters.chatsReceived;
    } else if (const auto* challenge = std::get_if<RfbKeyChallengeMsg>(&message)) {
        if (c.key) {
            const std::string proof = MessageCodec::encoded(RfbKeyProofMsg{c.key->publicKey(), c.key->sign(challenge->challenge)});
            queue(c, proof.data(), static_cast<int>(proof.size()));
        }
    } else if (const auto* result = std::get_if<RfbKeyResultMsg>(&message)) {
        if (result->result == RfbKeyResult::Accepted) {
            ++m_counters.keysAccepted;
        }
        // Recorded or not, the player plays.
        sendJoin(c);
    } else if (const auto* recorded = std::get_if<RfbDealRecordedMsg>(&message)) {
        ++m_counters.dealsRecorded;
        if (m_recordedLog != nullptr) {
            std::fprintf(m_recordedLog, "%d %d\n", recorded->gameNumber, recorded->dealNumber);
            // Flushed after each line, so the deals logged so far are not lost if the generator is
            // killed.
            std::fflush(m_recordedLog);
        }
    } else if (const auto* token = std::get_if<RfbSeatTokenMsg>(&message)) {
        // Kept beyond the connection: with it finish() can send a lost player back for its seat
        // instead of ending it.
        c.token = token->token;
    } else if (const auto* answer = std::get_if<RfbReclaimResultMsg>(&message)) {
        if (answer->result == RfbReclaimResult::StillConnected) {
            // The server has not noticed the loss yet: again a second later.
            c.nextReclaim = SteadyClock::now() + kComeBackPause;
            return;
        }
        // Any answer but StillConnected settles the matter, so from here on the client is an
        // ordinary player again.
        c.comingBack = false;
        c.ask = Client::Ask::Join;
        if (answer->result == RfbReclaimResult::GivenBack) {
            ++m_counters.reclaimsGivenBack;
            c.seatBack = true;
            const auto now = SteadyClock::now();
            m_lastSeatBackAt = now;
            // When the seat was lost, in milliseconds of the steady clock, and how long it took to
            // get it back, in microseconds. The 32 bits for the latter hold about 71 minutes.
            m_resumes.push_back({static_cast<std::uint64_t>(duration_cast<milliseconds>(c.lostAt.time_since_epoch()).count()),
                                 static_cast<std::uint32_t>(duration_cast<microseconds>(now - c.lostAt).count())});
        } else {
            // The seat is gone: the player joins anew, as a person would.
            ++m_counters.reclaimsRefused;
            sendJoin(c);
        }
    } else if (const auto* goTo = std::get_if<RfbGoToServerMsg>(&message)) {
        follow(c, *goTo);
    } else if (const auto* ticket = std::get_if<RfbTicketResultMsg>(&message)) {
        c.ask = Client::Ask::Join;
        // A seated player waits for game states; with any other result it asks for a room as a new
        // player would.
        if (ticket->result != RfbTicketResult::Seated) {
            sendJoin(c);
        }
    }
}

// Measures, counts and then plays: the state first ends the timing of a move in flight, then
// updates the counts of deals and games, and last may lead to the player's next move or OK.
void LoadGenerator::onGameState(Client& c, const RFBGameStateClass& state)
{
    ++m_counters.gameStates;
    // The next state to arrive, whatever caused it, ends the timing of the move.
    if (c.moveInFlight) {
        const auto took = duration_cast<microseconds>(SteadyClock::now() - c.moveSentAt).count();
        m_latencies.push_back(static_cast<std::uint32_t>(took));
        m_timed.push_back({static_cast<std::uint64_t>(duration_cast<milliseconds>(SteadyClock::now().time_since_epoch()).count()),
                           static_cast<std::uint32_t>(took)});
        c.moveInFlight = false;
        // Having the seat back is not enough: a player counts as resumed once a move made after
        // its return has been followed by a state.
        if (c.seatBack && !c.resumed) {
            c.resumed = true;
            m_lastResumedAt = SteadyClock::now();
        }
    }
    if (m_reclaim) {
        // The two seats of the table, and whether both are people's.
        std::vector<int> seats;
        bool people = true;
        for (const RFBHandClass& hand : state.hands) {
            if (hand.IsPlayer()) {
                seats.push_back(hand.getId());
                people = people && !hand.IsBot();
            }
        }
        c.paired = seats.size() == 2 && people;
        if (seats.size() == 2) {
            // The smaller id goes first, so seats 7 and 3 give (3, 7) no matter which of the two
            // clients reports them.
            c.table = {std::min(seats[0], seats[1]), std::max(seats[0], seats[1])};
        }
    }
    const int stage = state.getGameStage();
    if (stage != c.lastStage) {
        // A deal is complete when the state leaves the crib show. Each client counts for itself,
        // so a deal watched by two clients adds two.
        if (c.lastStage == STAGE_SHOW_CRIB) {
            ++m_counters.dealsCompleted;
        }
        if (stage == STAGE_GAME_OVER) {
            ++m_counters.gamesCompleted;
        }
        // One OK is sent per stage, so a new stage allows the next one.
        c.okSent = false;
        c.lastStage = stage;
    }
    if (c.behaviour != Behaviour::Player || c.id < 0) {
        return;
    }
    const RFBHandClass* mine = state.getHandByID(c.id);
    const RFBHandClass* table = state.getHandByID(HAND_TABLE);
    if (mine == nullptr || table == nullptr) {
        return;
    }
    switch (stage) {
    case STAGE_CUT:
        if (mine->getNumCards() == 0 && table->getNumCards() > 0) {
            const RfbCardClass& card = table->cards[static_cast<std::size_t>(Random::below(table->getNumCards()))];
            sendMove(c, card.id, HAND_TABLE, c.id, true, true);
        }
        break;
    case STAGE_DISCARD:
        // Each state leads to one discard: from six cards one goes, the next state shows five and
        // another goes, and at four the player stops.
        if (mine->getNumCards() > 4) {
            sendMove(c, mine->cards.front().id, c.id, HAND_CRIB, false, true);
        }
        break;
    case STAGE_PEGGING:
        if (state.getCurrentTurnPlayerId() == c.id) {
            const int count = table->getSum10();
            for (const RfbCardClass& card : mine->cards) {
                // The first card that keeps the count within 31 is played. At a count of 24 a
                // seven fits and makes 31, an eight would make 32. If none fits, nothing is sent.
                if (rank10(card.id) + count <= 31) {
                    sendMove(c, card.id, c.id, HAND_TABLE, true, true);
                    break;
                }
            }
        }
        break;
    case STAGE_SHOW_HAND:
    case STAGE_SHOW_CRIBBER_HAND:
    case STAGE_SHOW_CRIB:
    case STAGE_GAME_OVER:
        // The flag from the server shows an OK it has taken; okSent covers the time until a state
        // shows it.
        if (!mine->ok && !c.okSent) {
            sendOk(c);
        }
        break;
    default:
        break;
    }
}

// Sends a move unless an earlier one is still unanswered. A move held back is not stored; the next
// state leads to a fresh choice.
void LoadGenerator::sendMove(Client& c, int cardId, int from, int to, bool faceUpPublic, bool faceUpOwner)
{
    if (c.moveInFlight) {
        return;
    }
    const std::string move = MessageCodec::encoded(RfbCardMovedMsg{from, to, cardId, faceUpPublic, faceUpOwner});
    // Set before sending: if the send fails and the player goes to come back, dropSocket() clears
    // the flag, and setting it afterwards would block every later move.
    c.moveInFlight = true;
    c.moveSentAt = SteadyClock::now();
    ++m_counters.movesSent;
    queue(c, move.data(), static_cast<int>(move.size()));
}

void LoadGenerator::sendJoin(Client& c)
{
    RfbRequestJoinRoomMsg join;
    join.mode = c.joinMode;
    const std::string request = MessageCodec::encoded(RfbRequestRoomListMsg{}) + MessageCodec::encoded(join);
    queue(c, request.data(), static_cast<int>(request.size()));
    // The start of the churner's join latency.
    c.joinSentAt = SteadyClock::now();
}

void LoadGenerator::sendOk(Client& c)
{
    // The message never varies, so it is encoded once and shared by all clients.
    static const std::string ok = MessageCodec::encoded(RfbOkMsg{});
    c.okSent = true;
    ++m_counters.oksSent;
    queue(c, ok.data(), static_cast<int>(ok.size()));
}

void LoadGenerator::sendPing(Client& c)
{
    static const std::string ping = MessageCodec::encoded(RfbPingMsg{});
    queue(c, ping.data(), static_cast<int>(ping.size()));
}

void LoadGenerator::sendChat(Client& c)
{
    const std::string text = "hello from " + std::to_string(c.index);
    RfbChatMsg line;
    line.line.text = text;
    const std::string chat = MessageCodec::encoded(line);
    ++m_counters.chatsSent;
    queue(c, chat.data(), static_cast<int>(chat.size()));
}

// Closes the connection but keeps the player's token, id and place in the game. Both buffers are
// emptied, since half a message from the old connection would spoil the new one. State and
// m_connecting are left to the caller.
void LoadGenerator::dropSocket(Client& c)
{
    epoll_ctl(m_epoll, EPOLL_CTL_DEL, c.fd, nullptr);
    ::close(c.fd);
    c.fd = -1;
    c.in.clear();
    c.out.clear();
    c.wantWrite = false;
    c.moveInFlight = false;
}

void LoadGenerator::retryConnect(Client& c)
{
    ++m_counters.versionTimeouts;
    dropSocket(c);
    // The client leaves the wait for the version without going through finish(), so its place is
    // freed here.
    --m_connecting;
    c.state = State::Waiting;
    c.nextAttempt = SteadyClock::now();
    m_retries.push_back(static_cast<std::size_t>(c.index));
}

void LoadGenerator::timers(SteadyClock::time_point now)
{
    for (Client& c : m_clients) {
        if (c.state == State::AwaitVersion && now > c.versionDeadline) {
            retryConnect(c);
            continue;
        }
        if (c.state == State::Running && c.behaviour == Behaviour::Player) {
            if (now >= c.nextPing) {
                // Counting from the time the ping was due keeps the rhythm steady: due at 10.0 and
                // sent at 10.03, the next is due at 11.0. After a stall until 11.5 it starts
                // afresh at 12.5, so missed pings are not sent in a burst.
                c.nextPing += kPingInterval;
                if (c.nextPing < now) {
                    c.nextPing = now + kPingInterval;
                }
                sendPing(c);
            }
            // An empty nextReclaim means that no repeat is due. It is cleared before sending, so
            // each StillConnected answer leads to one more request.
            if (c.comingBack && c.nextReclaim != SteadyClock::time_point{} && now >= c.nextReclaim && c.token) {
                c.nextReclaim = {};
                const std::string again = MessageCodec::encoded(RfbReclaimSeatMsg{*c.token});
                queue(c, again.data(), static_cast<int>(again.size()));
            }
            // The state is checked again because a failed ping or reclaim above may have ended the
            // connection.
            if (c.state == State::Running && now >= c.nextChat) {
                c.nextChat = now + chatPause();
                sendChat(c);
            }
        } else if (c.behaviour == Behaviour::Churner && c.state == State::Running && now > c.deadline) {
            finish(c, false);
        } else if (c.behaviour != Behaviour::Player && c.behaviour != Behaviour::Churner && c.state != State::Done &&
                   c.state != State::Waiting && now > c.deadline) {
            finish(c, false);
        }
    }
}

// Runs the clients until the given time or, with stopWhenIdle, until none is left to wait for. It
// can be called again and goes on with the same clients.
void LoadGenerator::run(SteadyClock::time_point until, bool stopWhenIdle)
{
    std::vector<epoll_event> events(1024);
    auto lastTimers = SteadyClock::now();
    auto lastConnectCredit = lastTimers;
    double credit = 0;
    while (SteadyClock::now() < until) {
        auto now = SteadyClock::now();
        // Each connection costs one credit, earned by time: at 200 a second, a turn of 5 ms earns
        // one. The cap below keeps a long stall from releasing a flood of connects.
        credit += duration<double>(now - lastConnectCredit).count() * m_connectRate;
        credit = std::min(credit, static_cast<double>(m_maxConnecting));
        // Churners join the queue of clients to connect at their own pace.
        m_churnCredit += duration<double>(now - lastConnectCredit).count() * m_churnRate;
        // The churn credit is a member, so a fraction of a client left at the end of one run
        // carries over to the next.
        while (m_churnCredit >= 1) {
            addClient(Behaviour::Churner, 2);
            m_clients.back().deadline = now + seconds(10);
            m_churnCredit -= 1;
        }
        lastConnectCredit = now;
        // Retries first, then clients never tried, in order.
        while (credit >= 1 && m_connecting < m_maxConnecting && !m_retries.empty() &&
               now >= m_clients[m_retries.front()].nextAttempt) {
            // Only the front of the queue is looked at, so an entry behind it waits its turn even
            // if its own time has come.
            Client& c = m_clients[m_retries.front()];
            m_retries.pop_front();
            startConnect(c);
            credit -= 1;
        }
        while (credit >= 1 && m_connecting < m_maxConnecting && m_nextToConnect < m_clients.size()) {
            startConnect(m_clients[m_nextToConnect++]);
            credit -= 1;
        }
        // Waits 5 ms at most, so connects and timers get their turn even when no socket has news.
        int n = epoll_wait(m_epoll, events.data(), static_cast<int>(events.size()), 5);
        for (int i = 0; i < n; ++i) {
            Client& c = m_clients[events[static_cast<std::size_t>(i)].data.u32];
            const uint32_t what = events[static_cast<std::size_t>(i)].events;
            if (c.state == State::Done) {
                continue;
            }
            // Writing comes first because it completes a connect; a version text that came with
            // the same event can then be read in this pass.
            if ((what & EPOLLOUT) != 0u) {
                onWritable(c);
            }
            // onWritable() may have closed the socket, so the state is checked again. A hang-up or
            // an error also goes to the reader, where recv() reports it.
            if (c.state != State::Done && c.state != State::Waiting && c.state != State::Connecting &&
                (what & (EPOLLIN | EPOLLHUP | EPOLLERR)) != 0u) {
                onReadable(c);
            }
        }
        now = SteadyClock::now();
        // The timers walk through all clients, so they run about every 50 ms and not on every
        // turn.
        if (now - lastTimers >= milliseconds(50)) {
            timers(now);
            lastTimers = now;
            if (stopWhenIdle && pendingClients() == 0) {
                break;
            }
        }
    }
}
