#include "server/ServerMetrics.h"

#include "net/MessageCodec.h"
#include "server/GameRoom.h"

namespace {

constexpr std::memory_order kRelaxed = std::memory_order_relaxed;

void family(std::string& out, const std::string& name, const char* type, const char* help)
{
    out += "# HELP " + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
}

void sample(std::string& out, const std::string& name, const std::string& labels, std::uint64_t value)
{
    out += name + (labels.empty() ? "" : "{" + labels + "}") + " " + std::to_string(value) + "\n";
}

void byType(std::string& out, const std::string& name, const char* help, const std::array<std::atomic<std::uint64_t>, 256>& counts)
{
    family(out, name, "counter", help);
    // Every type of the codec's table, extension included; any other byte counts as "other".
    std::uint64_t other = 0;
    for (int type = 0; type < 256; ++type) {
        if (MessageCodec::row(type) == nullptr) {
            other += counts[type].load(kRelaxed);
        }
    }
    for (const MessageFrame& known : MessageCodec::rows()) {
        sample(out, name, std::string("type=\"") + known.name + "\"", counts[known.type].load(kRelaxed));
    }
    sample(out, name, "type=\"other\"", other);
}

void countType(std::array<std::atomic<std::uint64_t>, 256>& counts, const char* message, std::size_t length)
{
    if (length > 0) {
        counts[static_cast<unsigned char>(message[0])].fetch_add(1, kRelaxed);
    }
}

} // namespace

ServerGauges ServerGauges::of(std::size_t connections, const std::map<int, std::unique_ptr<GameRoom>>& rooms)
{
    ServerGauges gauges;
    gauges.connections = connections;
    gauges.rooms = rooms.size();
    for (const auto& [id, room] : rooms) {
        gauges.people += room->m_players.size();
        gauges.computers += room->m_bots.size();
        gauges.spectators += room->m_spectators.size();
        gauges.waiting += room->m_waitingPlayers.size();
    }
    return gauges;
}

ServerMetrics& ServerMetrics::instance()
{
    static ServerMetrics metrics;
    return metrics;
}

void ServerMetrics::connectionRefused(ConnectionRefusal why)
{
    m_refused[static_cast<std::size_t>(why)].fetch_add(1, kRelaxed);
}

void ServerMetrics::connectionClosed(ConnectionClose why)
{
    m_closed[static_cast<std::size_t>(why)].fetch_add(1, kRelaxed);
}

void ServerMetrics::chatDropped(ChatDrop why)
{
    m_chatDropped[static_cast<std::size_t>(why)].fetch_add(1, kRelaxed);
}

void ServerMetrics::turnLimitPassed(bool show)
{
    m_turnLimitsPassed[show ? 1 : 0].fetch_add(1, kRelaxed);
}

void ServerMetrics::seatHeld()
{
    m_seatsHeld.fetch_add(1, kRelaxed);
}

void ServerMetrics::seatReclaimed()
{
    m_seatsReclaimed.fetch_add(1, kRelaxed);
}

void ServerMetrics::adminRequestRefused()
{
    m_adminRefused.fetch_add(1, kRelaxed);
}

void ServerMetrics::gameStarted()
{
    m_gamesStarted.fetch_add(1, kRelaxed);
}

void ServerMetrics::gameFinished()
{
    m_gamesFinished.fetch_add(1, kRelaxed);
}

void ServerMetrics::messageIn(const char* message, std::size_t length)
{
    countType(m_messagesIn, message, length);
}

void ServerMetrics::messageOut(const char* message, std::size_t length)
{
    countType(m_messagesOut, message, length);
}

void ServerMetrics::bytesIn(std::size_t count)
{
    m_bytesIn.fetch_add(count, kRelaxed);
}

void ServerMetrics::bytesOut(std::size_t count)
{
    m_bytesOut.fetch_add(count, kRelaxed);
}

void ServerMetrics::moveAnswered(std::chrono::steady_clock::duration elapsed)
{
    m_moveToState.observe(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed));
}

void ServerMetrics::roomRoundDone(bool late)
{
    m_roomRounds.fetch_add(1, kRelaxed);
    if (late) {
        m_roomRoundsLate.fetch_add(1, kRelaxed);
    }
}

std::string ServerMetrics::render(const ServerGauges& gauges) const
{
    std::string out;
    family(out, "cribbage_connections_open", "gauge", "Client connections open, in their handshake or admitted.");
    sample(out, "cribbage_connections_open", "", gauges.connections);
    family(out, "cribbage_connections_refused_total", "counter",
           "Client connections closed before admission: beyond max_connections or max_connections_per_address, or a wrong or late version text.");
    sample(out, "cribbage_connections_refused_total", "reason=\"max_connections\"",
           m_refused[static_cast<std::size_t>(ConnectionRefusal::MaxConnections)].load(kRelaxed));
    sample(out, "cribbage_connections_refused_total", "reason=\"handshake\"",
           m_refused[static_cast<std::size_t>(ConnectionRefusal::Handshake)].load(kRelaxed));
    sample(out, "cribbage_connections_refused_total", "reason=\"max_connections_per_address\"",
           m_refused[static_cast<std::size_t>(ConnectionRefusal::MaxConnectionsPerAddress)].load(kRelaxed));

    family(out, "cribbage_connections_closed_total", "counter",
           "Admitted client connections closed, by reason: peer_closed, silent (no ping in time), slow_reader (what it "
           "must get no longer fitted its queue), broken_protocol, send_failed, over_limit (moves or seat returns too "
           "fast), dropped (by the server or its operator).");
    const char* const closeReasons[] = {"peer_closed", "silent", "slow_reader", "broken_protocol", "send_failed",
                                        "over_limit", "dropped"};
    for (std::size_t i = 0; i < m_closed.size(); ++i) {
        sample(out, "cribbage_connections_closed_total", std::string("reason=\"") + closeReasons[i] + "\"",
               m_closed[i].load(kRelaxed));
    }
    family(out, "cribbage_chat_lines_dropped_total", "counter",
           "Chat lines not passed on: sender_over_limit (the sender's allowance was used up) or recipient_backed_up "
           "(counted once per recipient that did not get it).");
    sample(out, "cribbage_chat_lines_dropped_total", "reason=\"sender_over_limit\"",
           m_chatDropped[static_cast<std::size_t>(ChatDrop::SenderOverLimit)].load(kRelaxed));
    sample(out, "cribbage_chat_lines_dropped_total", "reason=\"recipient_backed_up\"",
           m_chatDropped[static_cast<std::size_t>(ChatDrop::RecipientBackedUp)].load(kRelaxed));
    family(out, "cribbage_turn_limits_passed_total", "counter",
           "Times the computer acted for a person past a time limit: a cut, discard or pegging play (move) or a show's "
           "confirmation (show).");
    sample(out, "cribbage_turn_limits_passed_total", "kind=\"move\"", m_turnLimitsPassed[0].load(kRelaxed));
    sample(out, "cribbage_turn_limits_passed_total", "kind=\"show\"", m_turnLimitsPassed[1].load(kRelaxed));
    family(out, "cribbage_seats_held_total", "counter", "Seats of dropped people held for their return.");
    sample(out, "cribbage_seats_held_total", "", m_seatsHeld.load(kRelaxed));
    family(out, "cribbage_seats_reclaimed_total", "counter", "Held seats given back to their people.");
    sample(out, "cribbage_seats_reclaimed_total", "", m_seatsReclaimed.load(kRelaxed));
    family(out, "cribbage_admin_requests_refused_total", "counter",
           "Admin requests refused with 403: no or a wrong token, or sent by a web page.");
    sample(out, "cribbage_admin_requests_refused_total", "", m_adminRefused.load(kRelaxed));

    family(out, "cribbage_rooms", "gauge", "Rooms open.");
    sample(out, "cribbage_rooms", "", gauges.rooms);
    family(out, "cribbage_seats", "gauge",
           "Members of every room: seats of people and of computer players, spectators, players waiting.");
    sample(out, "cribbage_seats", "kind=\"people\"", gauges.people);
    sample(out, "cribbage_seats", "kind=\"computer\"", gauges.computers);
    sample(out, "cribbage_seats", "kind=\"spectators\"", gauges.spectators);
    sample(out, "cribbage_seats", "kind=\"waiting\"", gauges.waiting);

    family(out, "cribbage_games_started_total", "counter", "Games dealt from their start.");
    sample(out, "cribbage_games_started_total", "", m_gamesStarted.load(kRelaxed));
    family(out, "cribbage_games_finished_total", "counter", "Games played to their end.");
    sample(out, "cribbage_games_finished_total", "", m_gamesFinished.load(kRelaxed));

    byType(out, "cribbage_messages_received_total", "Messages taken from clients, by type.", m_messagesIn);
    byType(out, "cribbage_messages_sent_total", "Messages queued for clients, by type; a broadcast counts once per member.",
           m_messagesOut);
    family(out, "cribbage_received_bytes_total", "counter", "Bytes read from client connections.");
    sample(out, "cribbage_received_bytes_total", "", m_bytesIn.load(kRelaxed));
    family(out, "cribbage_sent_bytes_total", "counter", "Bytes written to client connections.");
    sample(out, "cribbage_sent_bytes_total", "", m_bytesOut.load(kRelaxed));

    family(out, "cribbage_room_check_rounds_total", "counter", "Rounds of room checks, each of every room once.");
    sample(out, "cribbage_room_check_rounds_total", "", m_roomRounds.load(kRelaxed));
    family(out, "cribbage_room_check_rounds_late_total", "counter",
           "Rounds of room checks that ended in a later second than they began: the server fell behind its rooms' timers.");
    sample(out, "cribbage_room_check_rounds_late_total", "", m_roomRoundsLate.load(kRelaxed));

    family(out, "cribbage_move_to_state_seconds", "histogram",
           "Time from the loop finding a card move's bytes on its socket to writing the game state it led to "
           "onto that socket.");
    m_moveToState.render(out, "cribbage_move_to_state_seconds");
    return out;
}

void ServerMetrics::reset()
{
    for (auto& counter : m_refused) {
        counter.store(0, kRelaxed);
    }
    for (auto& counter : m_closed) {
        counter.store(0, kRelaxed);
    }
    for (auto& counter : m_chatDropped) {
        counter.store(0, kRelaxed);
    }
    for (auto& counter : m_turnLimitsPassed) {
        counter.store(0, kRelaxed);
    }
    m_seatsHeld.store(0, kRelaxed);
    m_seatsReclaimed.store(0, kRelaxed);
    m_adminRefused.store(0, kRelaxed);
    m_gamesStarted.store(0, kRelaxed);
    m_gamesFinished.store(0, kRelaxed);
    for (std::size_t i = 0; i < m_messagesIn.size(); ++i) {
        m_messagesIn[i].store(0, kRelaxed);
        m_messagesOut[i].store(0, kRelaxed);
    }
    m_bytesIn.store(0, kRelaxed);
    m_bytesOut.store(0, kRelaxed);
    m_roomRounds.store(0, kRelaxed);
    m_roomRoundsLate.store(0, kRelaxed);
    m_moveToState.reset();
}
