/*
 * Counts server events in process-wide atomics and turns them, with gauges taken from the rooms,
 * into one metrics text. Event methods add to their counters and return, with no lock taken and
 * nothing formatted; all text is built in render. Where a counter is split by reason, kind or
 * message type, the enumerator, flag or byte is the array index, and render pairs that index with
 * a label. The small helpers at the top write the heading of a metric family and then its samples,
 * in that order. ServerGauges::of walks the rooms separately, so render itself never touches a
 * room.
 */
#include "server/ServerMetrics.h"

#include "net/MessageCodec.h"
#include "server/GameRoom.h"

namespace {

// Relaxed order is enough because no other data is published through a counter: the atomic add
// alone keeps increments from being lost. The price is that two counters raised one after the
// other may be seen out of step by a reader.
constexpr std::memory_order kRelaxed = std::memory_order_relaxed;

// Call this once per family, before its first sample: the text format allows one HELP and one TYPE
// line per metric name.
void family(std::string& out, const std::string& name, const char* type, const char* help)
{
    out += "# HELP " + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
}

// Labels come without braces but with their quotes, and nothing is escaped, so they must not hold
// a raw quote, backslash or line break inside a value. For example, labels kind="people" and value
// 3 on cribbage_seats give the line cribbage_seats{kind="people"} 3; empty labels leave the braces
// out.
void sample(std::string& out, const std::string& name, const std::string& labels, std::uint64_t value)
{
    out += name + (labels.empty() ? "" : "{" + labels + "}") + " " + std::to_string(value) + "\n";
}

void byType(std::string& out, const std::string& name, const char* help, const std::array<std::atomic<std::uint64_t>, 256>& counts)
{
    family(out, name, "counter", help);
    // Every type of the codec's table, extension included; any other byte counts as "other".
    std::uint64_t other = 0;
    // Known types are passed over here because they get their own samples below. Each message thus
    // lands in one sample and the family's sum is the total, as long as row() and rows() describe
    // the same table.
    for (int type = 0; type < 256; ++type) {
        if (MessageCodec::row(type) == nullptr) {
            other += counts[type].load(kRelaxed);
        }
    }
    for (const MessageFrame& known : MessageCodec::rows()) {
        // A known type that has not been seen yet still gets a sample, with the value 0.
        sample(out, name, std::string("type=\"") + known.name + "\"", counts[known.type].load(kRelaxed));
    }
    sample(out, name, "type=\"other\"", other);
}

// A counter family of one sample, with no labels.
void counter(std::string& out, const std::string& name, const char* help, std::uint64_t value)
{
    family(out, name, "counter", help);
    sample(out, name, "", value);
}

// A counter family with one label, a sample for each of its values: `values[i]` names `counts[i]`.
template <std::size_t N>
void labelled(std::string& out, const std::string& name, const char* help, const char* label,
              const std::array<const char*, N>& values, const std::array<std::atomic<std::uint64_t>, N>& counts)
{
    // N ties the labels to the counters, but a label list shorter than N still compiles and leaves
    // null pointers at its end, which must not be appended to a string. Give every slot a label
    // when an array grows.
    family(out, name, "counter", help);
    for (std::size_t i = 0; i < N; ++i) {
        sample(out, name, std::string(label) + "=\"" + values[i] + "\"", counts[i].load(kRelaxed));
    }
}

void countType(std::array<std::atomic<std::uint64_t>, 256>& counts, const char* message, std::size_t length)
{
    if (length > 0) {
        // Plain char may be signed: byte 200 would read as -56 and index before the array, so it
        // is made unsigned first. An empty message has no type byte and is not counted.
        counts[static_cast<unsigned char>(message[0])].fetch_add(1, kRelaxed);
    }
}

} // namespace

// Reads the member lists directly and follows every room pointer, so the map must hold no null and
// must not change during the call. Two rooms, one with 2 players and 1 bot, the other with 1
// player and 3 bots, give rooms 2, people 3 and computers 4. An empty map leaves all but the
// connections at zero.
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
    // Built on the first call; the language makes that happen once even when several threads
    // arrive together.
    static ServerMetrics metrics;
    return metrics;
}

void ServerMetrics::connectionRefused(ConnectionRefusal why)
{
    // The enumerator is the index: Handshake is 1, so it raises m_refused[1], which render labels
    // "handshake". A new enumerator needs a larger array in the header and a label at the same
    // position in render.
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
    // False goes to slot 0 and true to slot 1, matching the order "move", "show" in render.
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
    // The histogram gets nanoseconds whatever tick steady_clock uses on the platform.
    m_moveToState.observe(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed));
}

void ServerMetrics::roomRoundDone(bool late)
{
    // A late round counts in both totals, so 10 rounds of which 2 were late read as 10 and 2, not
    // 8 and 2.
    m_roomRounds.fetch_add(1, kRelaxed);
    if (late) {
        m_roomRoundsLate.fetch_add(1, kRelaxed);
    }
}

void ServerMetrics::recordsWritten(std::uint64_t count)
{
    m_recordsWritten.fetch_add(count, kRelaxed);
}

void ServerMetrics::recordWriteFailed(std::uint64_t count)
{
    m_recordsFailed.fetch_add(count, kRelaxed);
}

// Each counter is loaded on its own while other threads may go on counting, so the text is not a
// snapshot of a single moment.
std::string ServerMetrics::render(const ServerGauges& gauges) const
{
    std::string out;
    family(out, "cribbage_connections_open", "gauge", "Client connections open, in their handshake or admitted.");
    sample(out, "cribbage_connections_open", "", gauges.connections);
    // Label values in the order of their enumerations.
    labelled<3>(out, "cribbage_connections_refused_total",
                "Client connections closed before admission: beyond max_connections or max_connections_per_address, "
                "or a wrong or late version text.",
                "reason", {"max_connections", "handshake", "max_connections_per_address"}, m_refused);
    // The seven labels follow ConnectionClose from PeerClosed at 0 to Dropped at 6. Swapping two
    // would still compile and report the counts under the wrong reasons.
    labelled<7>(out, "cribbage_connections_closed_total",
                "Admitted client connections closed, by reason: peer_closed, silent (no ping in time), slow_reader "
                "(what it must get no longer fitted its queue), broken_protocol, send_failed, over_limit (moves or seat "
                "returns too fast), dropped (by the server or its operator).",
                "reason", {"peer_closed", "silent", "slow_reader", "broken_protocol", "send_failed", "over_limit", "dropped"},
                m_closed);
    labelled<2>(out, "cribbage_chat_lines_dropped_total",
                "Chat lines not passed on: sender_over_limit (the sender's allowance was used up) or "
                "recipient_backed_up (counted once per recipient that did not get it).",
                "reason", {"sender_over_limit", "recipient_backed_up"}, m_chatDropped);
    labelled<2>(out, "cribbage_turn_limits_passed_total",
                "Times the computer acted for a person past a time limit: a cut, discard or pegging play (move) or a "
                "show's confirmation (show).",
                "kind", {"move", "show"}, m_turnLimitsPassed);
    counter(out, "cribbage_seats_held_total", "Seats of dropped people held for their return.",
            m_seatsHeld.load(kRelaxed));
    counter(out, "cribbage_seats_reclaimed_total", "Held seats given back to their people.",
            m_seatsReclaimed.load(kRelaxed));
    counter(out, "cribbage_admin_requests_refused_total",
            "Admin requests refused with 403: no or a wrong token, or sent by a web page.", m_adminRefused.load(kRelaxed));

    family(out, "cribbage_rooms", "gauge", "Rooms open.");
    sample(out, "cribbage_rooms", "", gauges.rooms);
    family(out, "cribbage_seats", "gauge",
           "Members of every room: seats of people and of computer players, spectators, players waiting.");
    // Four samples share the heading above; using counter() for each would repeat the HELP and
    // TYPE lines.
    sample(out, "cribbage_seats", "kind=\"people\"", gauges.people);
    sample(out, "cribbage_seats", "kind=\"computer\"", gauges.computers);
    sample(out, "cribbage_seats", "kind=\"spectators\"", gauges.spectators);
    sample(out, "cribbage_seats", "kind=\"waiting\"", gauges.waiting);

    counter(out, "cribbage_games_started_total", "Games dealt from their start.", m_gamesStarted.load(kRelaxed));
    counter(out, "cribbage_games_finished_total", "Games played to their end.", m_gamesFinished.load(kRelaxed));

    byType(out, "cribbage_messages_received_total", "Messages taken from clients, by type.", m_messagesIn);
    byType(out, "cribbage_messages_sent_total", "Messages queued for clients, by type; a broadcast counts once per member.",
           m_messagesOut);
    counter(out, "cribbage_received_bytes_total", "Bytes read from client connections.", m_bytesIn.load(kRelaxed));
    counter(out, "cribbage_sent_bytes_total", "Bytes written to client connections.", m_bytesOut.load(kRelaxed));

    counter(out, "cribbage_room_check_rounds_total", "Rounds of room checks, each of every room once.",
            m_roomRounds.load(kRelaxed));
    counter(out, "cribbage_room_check_rounds_late_total",
            "Rounds of room checks that ended in a later second than they began: the server fell behind its rooms' "
            "timers.",
            m_roomRoundsLate.load(kRelaxed));

    family(out, "cribbage_records_written_total", "counter",
           "Records committed to the records database: players, games and deals.");
    sample(out, "cribbage_records_written_total", "", m_recordsWritten.load(kRelaxed));
    family(out, "cribbage_record_write_failures_total", "counter",
           "Records the records database refused; each is lost.");
    sample(out, "cribbage_record_write_failures_total", "", m_recordsFailed.load(kRelaxed));

    family(out, "cribbage_move_to_state_seconds", "histogram",
           "Time from a card move's bytes arriving at the server (the system's receive time) to the game state it "
           "led to being written onto the mover's socket.");
    // The histogram appends its own lines, so the name passed here must match the one in the
    // heading.
    m_moveToState.render(out, "cribbage_move_to_state_seconds");
    return out;
}

// Counters are cleared one after another, not as a unit: an event counted meanwhile may survive in
// one and be wiped from another. A known start needs the counting threads to be quiet.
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
    // One index serves both arrays because both have 256 slots.
    for (std::size_t i = 0; i < m_messagesIn.size(); ++i) {
        m_messagesIn[i].store(0, kRelaxed);
        m_messagesOut[i].store(0, kRelaxed);
    }
    m_bytesIn.store(0, kRelaxed);
    m_bytesOut.store(0, kRelaxed);
    m_roomRounds.store(0, kRelaxed);
    m_roomRoundsLate.store(0, kRelaxed);
    m_recordsWritten.store(0, kRelaxed);
    m_recordsFailed.store(0, kRelaxed);
    m_moveToState.reset();
}
