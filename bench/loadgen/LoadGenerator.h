#pragma once

#include "model/RFBGameStateClass.h"
#include "net/RfbMessage.h"
#include "records/PlayerKey.h"

#include <chrono>
#include <cstdio>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Many protocol clients on one epoll loop: non-blocking sockets, each client a small state
// machine. In play mode every client handshakes, identifies, pings once a second, joins, cuts,
// discards, plays a legal card on its turn, confirms every show and game over, and chats now and
// then. In soak mode clients connect, handshake and leave, half of them misbehaving.
class LoadGenerator {
public:
    using SteadyClock = std::chrono::steady_clock;

    enum class Behaviour {
        Player,
        // Soak cycles.
        Polite,
        WrongVersion,
        HalfMessage,
        Silent,
        OversizedLength,
        // Beside the steady players: connects, joins in mode 2, leaves at its first game state.
        Churner,
    };

    struct Counters {
        long connected = 0;
        long connectFailures = 0;
        long protocolErrors = 0;
        long unexpectedDisconnects = 0;
        long dealsCompleted = 0;
        long gamesCompleted = 0;
        long movesSent = 0;
        long oksSent = 0;
        long chatsSent = 0;
        long chatsReceived = 0;
        long gameStates = 0;
        long cyclesDone = 0;
        long cyclesFailed = 0;
        long versionTimeouts = 0;
        long churnsDone = 0;
        long churnsFailed = 0;
        // With player keys: keys the server accepted, and deals it said were recorded.
        long keysAccepted = 0;
        long dealsRecorded = 0;
        // With m_reclaim: connections lost and come back for, the answers to the seat tokens (seats
        // given back, seats not kept), the players seated with another person when this generator
        // lost its first connection, and redirects followed to another server of a cluster.
        long connectionsLost = 0;
        long reclaimsGivenBack = 0;
        long reclaimsRefused = 0;
        long pairedAtLoss = 0;
        long redirects = 0;
    };
    // One move answered, or one seat given back: when (steady clock, ms; for a seat, when it was
    // lost) and how long it took (us).
    struct Timed {
        std::uint64_t atMs = 0;
        std::uint32_t us = 0;
    };

    explicit LoadGenerator(int port);
    ~LoadGenerator();
    LoadGenerator(const LoadGenerator&) = delete;
    LoadGenerator& operator=(const LoadGenerator&) = delete;

    // Adds a client to be connected at the generator's pace; join mode 0 or 2 for players.
    void addClient(Behaviour behaviour, int joinMode);
    // Runs the loop until `until`, or until `stopWhenIdle` and every client is done.
    void run(SteadyClock::time_point until, bool stopWhenIdle = false);
    // Closes (on purpose) the first n clients still open.
    void closeClients(int n);

    int openClients() const;
    int clientCount() const { return static_cast<int>(m_clients.size()); }
    // Clients whose handshake completed and that are still open.
    int liveClients() const;
    int pendingClients() const;
    // Clients connecting or waiting for the server's version text.
    int connectingClients() const { return m_connecting; }
    int awaitingVersion() const;
    const Counters& counters() const { return m_counters; }
    // Move-to-state times in microseconds, in the order measured.
    const std::vector<std::uint32_t>& latencies() const { return m_latencies; }
    // The same moves with the moment each was answered, for figures over time.
    const std::vector<Timed>& timedLatencies() const { return m_timed; }
    // Each seat given back after a lost connection: when it was lost and how long it took.
    const std::vector<Timed>& resumes() const { return m_resumes; }
    // A churner's join-to-first-state times in microseconds.
    const std::vector<std::uint32_t>& joinLatencies() const { return m_joinLatencies; }

    // Connection attempts started per second, and how many may be connecting or waiting for the
    // version text at once.
    int m_connectRate = 2000;
    int m_maxConnecting = 64;
    // Churners started per second while run() runs; 0 for none.
    double m_churnRate = 0;
    // Players answer a server's extension, prove a key of their own (made at random) before they
    // join, and count the deals the server says it recorded; each such deal is written to
    // m_recordedLog, when set, as a line "GAME DEAL", flushed at once.
    bool m_keys = false;
    std::FILE* m_recordedLog = nullptr;
    // Players speak the extension, keep their seat token, and after a lost connection come back
    // to the first port as the app does (a second later, then every second) with identity and
    // rfbReclaimSeat; they follow rfbGoToServer to another server of a cluster with its ticket.
    bool m_reclaim = false;
    // With m_reclaim: for every player back in its game (given its seat back, then a move of its
    // own answered), the ids of the two seats of its table as it last saw them, lowest first; the
    // two people of a table name the same pair once both are back.
    std::vector<std::pair<int, int>> resumedTables() const;
    // When the last player came back into its game; the epoch when none did.
    SteadyClock::time_point lastResumedAt() const { return m_lastResumedAt; }
    // When the last player was given its seat back.
    SteadyClock::time_point lastSeatBackAt() const { return m_lastSeatBackAt; }

private:
    enum class State { Waiting, Connecting, AwaitVersion, Running, Done };

    struct Client {
        int index = 0;
        int fd = -1;
        State state = State::Waiting;
        Behaviour behaviour = Behaviour::Player;
        int joinMode = 0;
        int attempts = 0;
        int id = -1;
        std::vector<char> in;
        std::vector<char> out;
        bool wantWrite = false;
        SteadyClock::time_point nextAttempt{};
        SteadyClock::time_point nextPing{};
        SteadyClock::time_point nextChat{};
        SteadyClock::time_point deadline{};
        SteadyClock::time_point versionDeadline{};
        SteadyClock::time_point moveSentAt{};
        SteadyClock::time_point joinSentAt{};
        bool moveInFlight = false;
        int lastStage = -1;
        bool okSent = false;
        // On the extension, with a key to prove; the join waits for the key's answer.
        bool extension = false;
        std::optional<PlayerKey> key;
        // With m_reclaim: the latest seat token, whether the last state seated it with another
        // person, whether it is on its way back (since lostAt), back with its seat, and back in
        // play; where it connects now (0: the first port), what it asks for once the version
        // texts are through, a redirect's ticket, and when to ask again for a seat still held by
        // a live connection.
        std::optional<RfbSeatToken> token;
        bool paired = false;
        bool comingBack = false;
        bool seatBack = false;
        bool resumed = false;
        std::pair<int, int> table{0, 0};
        SteadyClock::time_point lostAt{};
        int port = 0;
        enum class Ask { Join, Reclaim, Ticket } ask = Ask::Join;
        RfbTicket ticket{};
        SteadyClock::time_point nextReclaim{};
    };

    void startConnect(Client& c);
    void onWritable(Client& c);
    void onReadable(Client& c);
    void onVersion(Client& c);
    // Handles every whole message in c.in; false on a protocol error.
    bool drainMessages(Client& c);
    void onMessage(Client& c, const RfbMessage& message);
    void onGameState(Client& c, const RFBGameStateClass& state);
    void queue(Client& c, const char* bytes, int length);
    void flush(Client& c);
    void sendMove(Client& c, int cardId, int from, int to, bool faceUpPublic, bool faceUpOwner);
    void sendOk(Client& c);
    void sendPing(Client& c);
    void sendChat(Client& c);
    void sendJoin(Client& c);
    void finish(Client& c, bool intended);
    void retryConnect(Client& c);
    // Closes the client's socket and forgets what was on its way either way, to connect it again.
    void dropSocket(Client& c);
    void timers(SteadyClock::time_point now);
    // A player with a seat token whose connection was lost: connects again to ask for its seat.
    void comeBack(Client& c);
    // To the server a redirect names, asking there for what it asked here.
    void follow(Client& c, const RfbGoToServerMsg& goTo);
    void updateInterest(Client& c);

    int m_port;
    int m_epoll;
    std::vector<Client> m_clients;
    std::size_t m_nextToConnect = 0;
    // Clients to connect again, in the order they failed (each waits its pause).
    std::deque<std::size_t> m_retries;
    int m_connecting = 0;
    Counters m_counters;
    std::vector<std::uint32_t> m_latencies;
    std::vector<Timed> m_timed;
    std::vector<Timed> m_resumes;
    std::vector<std::uint32_t> m_joinLatencies;
    double m_churnCredit = 0;
    bool m_lostOne = false;
    SteadyClock::time_point m_lastResumedAt{};
    SteadyClock::time_point m_lastSeatBackAt{};
};
