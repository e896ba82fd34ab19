#pragma once

#include "server/DurationHistogram.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

class GameRoom;

// What the server is doing now, counted by the core under its lock when the metrics are read.
struct ServerGauges {
    // Connections open, in their handshake or admitted.
    std::size_t connections = 0;
    std::size_t rooms = 0;
    // Seats taken by people and by computer players, and the spectators and waiting players.
    std::size_t people = 0;
    std::size_t computers = 0;
    std::size_t spectators = 0;
    std::size_t waiting = 0;

    // The rooms and their members, beside `connections`.
    static ServerGauges of(std::size_t connections, const std::map<int, std::unique_ptr<GameRoom>>& rooms);
};

// Why a connection was closed before it was admitted.
enum class ConnectionRefusal { MaxConnections, Handshake, MaxConnectionsPerAddress };

// Why an admitted client's connection was closed.
enum class ConnectionClose {
    // Its peer ended it (or it failed under a read).
    PeerClosed,
    // No ping for longer than the ping time-out.
    Silent,
    // It read so slowly that what it must get no longer fitted its queue.
    SlowReader,
    // It broke the protocol: a broken record, an unknown type, a bad length.
    BrokenProtocol,
    // A write to it failed.
    SendFailed,
    // It went past a limit of the game (moves or seat returns too fast).
    OverLimit,
    // The server or its operator closed it.
    Dropped,
};

// Why a chat line did not reach somebody.
enum class ChatDrop {
    // Its sender said more than the chat allowance lets through.
    SenderOverLimit,
    // One recipient was backed up; the others got it.
    RecipientBackedUp,
};

// The server's counters since the process started, read by the admin interface's "/metrics" in
// the monitoring text format. One process-wide record: the core, its rooms and its connections
// count into it from wherever the event happens, each with one call. Every counter is atomic, so
// any thread may count and read.
class ServerMetrics {
public:
    static ServerMetrics& instance();

    void connectionRefused(ConnectionRefusal why);
    void connectionClosed(ConnectionClose why);
    void chatDropped(ChatDrop why);
    // The computer acted for a person past a turn limit (`show`: confirmed a show for them).
    void turnLimitPassed(bool show);
    // A dropped person's seat was held for their return; a held seat was given back.
    void seatHeld();
    void seatReclaimed();
    // The admin interface refused a request (403).
    void adminRequestRefused();
    void gameStarted();
    void gameFinished();
    // A whole message taken from a client or queued for one; its type is its first byte.
    void messageIn(const char* message, std::size_t length);
    void messageOut(const char* message, std::size_t length);
    // Bytes read from and written to client sockets, version texts included.
    void bytesIn(std::size_t count);
    void bytesOut(std::size_t count);
    // From when the loop found the bytes of a card move on its socket to when the game state it led
    // to was written to that socket.
    void moveAnswered(std::chrono::steady_clock::duration elapsed);
    // A round of room checks went through every room; `late` when it ended in a later second of
    // the game clock than it began, so its last rooms' timers were looked at a second late.
    void roomRoundDone(bool late);

    // Every metric, counters and `gauges`, as "text/plain; version=0.0.4".
    std::string render(const ServerGauges& gauges) const;
    // Back to zero, so a test can count from a known start.
    void reset();

private:
    ServerMetrics() = default;

    using Counter = std::atomic<std::uint64_t>;
    // Refused connections, by ConnectionRefusal; closed ones by ConnectionClose; chat lines
    // dropped by ChatDrop.
    std::array<Counter, 3> m_refused{};
    std::array<Counter, 7> m_closed{};
    std::array<Counter, 2> m_chatDropped{};
    // Turn limits passed in a move and in a show; seats held and given back; admin refusals.
    std::array<Counter, 2> m_turnLimitsPassed{};
    Counter m_seatsHeld{0};
    Counter m_seatsReclaimed{0};
    Counter m_adminRefused{0};
    // Games dealt from their start, and games played to their end.
    Counter m_gamesStarted{0};
    Counter m_gamesFinished{0};
    // Messages by their type byte.
    std::array<Counter, 256> m_messagesIn{};
    std::array<Counter, 256> m_messagesOut{};
    Counter m_bytesIn{0};
    Counter m_bytesOut{0};
    // Rounds of room checks done, and those of them that ran into the next second.
    Counter m_roomRounds{0};
    Counter m_roomRoundsLate{0};
    // How long from a card move's arrival to the game state it led to on its way back.
    DurationHistogram m_moveToState;
};
