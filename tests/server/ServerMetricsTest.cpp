/*
 * Checks the monitoring text that the histogram and the server's counters render, by parsing it
 * back. samplesOf turns a rendering into a map from sample name with labels to value, so most
 * checks compare strings exactly as a scraper would read them. The histogram tests work on local
 * objects, while both ServerMetrics tests share the one returned by instance() and so reset it
 * before they count. One of those holds the full list of families and the grammar of the text; the
 * other feeds known events in and looks up the resulting series.
 */
#include "net/MsgType.h"
#include "server/DurationHistogram.h"
#include "server/ServerMetrics.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

// The samples of a text in the monitoring format, by name and labels as written.
std::map<std::string, std::string> samplesOf(const std::string& text)
{
    // The key keeps its labels, so two series of one family stay apart. A name and label set
    // written twice leaves just its last value here, so this map cannot reveal duplicates.
    std::map<std::string, std::string> samples;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line[0] != '#') {
            // The value follows the last space, so a space inside a label value would stay in the
            // key. A line without a space would map to itself: rfind gives npos, and npos + 1
            // wraps to 0.
            const std::size_t space = line.rfind(' ');
            samples[line.substr(0, space)] = line.substr(space + 1);
        }
    }
    return samples;
}

// Each bucket holds the durations up to its bound, the bound itself included: a table of durations
// on both sides of bounds from the lowest to the highest.
TEST(DurationHistogram, CountsEachDurationIntoTheFirstBucketThatHoldsIt)
{
    using std::chrono::nanoseconds;
    using std::chrono::seconds;
    // The durations sit on a bound, just below it or just past it. 10 us still belongs to 1e-05,
    // while 10001 ns, one nanosecond more, belongs to 2.5e-05; past 10 s only +Inf is left.
    struct Case {
        nanoseconds duration;
        const char* firstBucket; // the lowest bound that holds it
    } cases[] = {
        {nanoseconds(0), "1e-05"},
        {microseconds(9), "1e-05"},
        {microseconds(10), "1e-05"},
        {nanoseconds(10001), "2.5e-05"},
        {microseconds(100), "0.0001"},
        {microseconds(101), "0.00025"},
        {microseconds(900), "0.001"},
        {milliseconds(30), "0.05"},
        {milliseconds(2500), "2.5"},
        {seconds(10), "10"},
        {nanoseconds(10000000001), "+Inf"},
        {seconds(3600), "+Inf"},
    };
    // The bounds as written, lowest first: those of an empty histogram.
    std::vector<std::string> les;
    {
        // The bounds are read from the text and not from kBounds, so the loop below looks up the
        // labels with the very spelling render uses. The inner block keeps its out and lines apart
        // from the later ones.
        std::string out;
        DurationHistogram().render(out, "t");
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("t_bucket{le=\"", 0) == 0) {
                // 13 is the length of the prefix t_bucket{le=" that the line above matched, so the
                // label runs from there to the next quote.
                les.push_back(line.substr(13, line.find('"', 13) - 13));
            }
        }
    }
    // One more than the bounds, for the +Inf bucket that closes the list.
    ASSERT_EQ(les.size(), DurationHistogram::kBounds.size() + 1);
    for (const Case& c : cases) {
        DurationHistogram histogram;
        histogram.observe(c.duration);
        std::string out;
        histogram.render(out, "t");
        const auto samples = samplesOf(out);
        bool reached = false;
        for (const std::string& le : les) {
            // Buckets are cumulative: once the first holding bucket is met, that one and the later
            // ones must show 1. For 30 ms this gives 0 in the buckets below 0.05 and 1 from 0.05
            // up to +Inf. It relies on les running from lowest to highest.
            reached = reached || le == c.firstBucket;
            EXPECT_EQ(samples.at("t_bucket{le=\"" + le + "\"}"), reached ? "1" : "0")
                << c.duration.count() << " ns in le=" << le;
        }
        // A firstBucket spelled differently from the rendered labels would never be reached; this
        // names the wrong table entry.
        EXPECT_TRUE(reached) << c.firstBucket;
        EXPECT_EQ(samples.at("t_count"), "1");
    }

    // The same durations again, now in a single histogram, to check that counts and the sum add up
    // and that reset clears both.
    DurationHistogram histogram;
    for (const Case& c : cases) {
        histogram.observe(c.duration);
    }
    std::string out;
    histogram.render(out, "t");
    EXPECT_EQ(samplesOf(out).at("t_bucket{le=\"+Inf\"}"), std::to_string(std::size(cases)));
    // The sum is in seconds and exact to the nanosecond: the seven cases up to 900 us give
    // 0.001130001, 30 ms and 2500 ms bring it to 2.531130001, and the last three add 10,
    // 10.000000001 and 3600. A sum kept in microseconds would lose the final digits.
    EXPECT_EQ(samplesOf(out).at("t_sum"), "3622.531130002");
    histogram.reset();
    out.clear();
    histogram.render(out, "t");
    EXPECT_EQ(samplesOf(out).at("t_bucket{le=\"+Inf\"}"), "0");
    EXPECT_EQ(samplesOf(out).at("t_sum"), "0");
}

// Walks the text line by line as a small state machine: a HELP line sets the expected name, a TYPE
// line must repeat it and opens the family, and the samples after it must belong to that family.
// Rendering right after a reset shows that families appear even with nothing counted.
TEST(ServerMetrics, RendersEveryFamilyWithHelpAndTypeBeforeItsSamples)
{
    ServerMetrics& metrics = ServerMetrics::instance();
    metrics.reset();
    const std::string text = metrics.render(ServerGauges{});

    const std::regex help(R"(# HELP ([a-z_]+) \S.*)");
    const std::regex type(R"(# TYPE ([a-z_]+) (counter|gauge|histogram))");
    // A sample has at most one label, whose value holds no quote, backslash or line break, and a
    // number that is not negative. An exponent needs its sign, as in 1e-05; NaN or a bare name
    // does not match.
    const std::regex sampleLine(R"(([a-z_]+)(\{[a-z_]+="[^"\\\n]*"\})? (\d+(\.\d+)?(e[-+]\d+)?))");
    std::map<std::string, std::string> types;
    std::string helped;
    std::string current;
    std::istringstream lines(text);
    std::string line;
    std::smatch m;
    while (std::getline(lines, line)) {
        if (std::regex_match(line, m, help)) {
            // A family enters types at its TYPE line, so a HELP for a name already there means the
            // family was split or written twice.
            EXPECT_EQ(types.count(m[1]), 0u) << "one family per name: " << line;
            helped = m[1];
        } else if (std::regex_match(line, m, type)) {
            EXPECT_EQ(m[1], helped) << "TYPE follows its HELP: " << line;
            current = m[1];
            types[current] = m[2];
        } else {
            // Stops the test on a mismatch, since m would then hold no name to read. An empty line
            // ends up here too and fails.
            ASSERT_TRUE(std::regex_match(line, m, sampleLine)) << line;
            const std::string name = m[1];
            // A histogram's samples carry a suffix on the family name; the other kinds use the
            // name unchanged. A sample before the first TYPE finds current empty and fails the
            // name check.
            if (types[current] == "histogram") {
                EXPECT_TRUE(name == current + "_bucket" || name == current + "_sum" || name == current + "_count")
                    << line;
            } else {
                EXPECT_EQ(name, current) << line;
            }
        }
    }
    // getline reads a last line with or without its line break alike, so the closing one needs a
    // check of its own.
    EXPECT_EQ(text.back(), '\n');
    const std::map<std::string, std::string> expected = {
        {"cribbage_connections_open", "gauge"},
        {"cribbage_connections_refused_total", "counter"},
        {"cribbage_connections_closed_total", "counter"},
        {"cribbage_chat_lines_dropped_total", "counter"},
        {"cribbage_turn_limits_passed_total", "counter"},
        {"cribbage_seats_held_total", "counter"},
        {"cribbage_seats_reclaimed_total", "counter"},
        {"cribbage_admin_requests_refused_total", "counter"},
        {"cribbage_rooms", "gauge"},
        {"cribbage_seats", "gauge"},
        {"cribbage_games_started_total", "counter"},
        {"cribbage_games_finished_total", "counter"},
        {"cribbage_messages_received_total", "counter"},
        {"cribbage_messages_sent_total", "counter"},
        {"cribbage_received_bytes_total", "counter"},
        {"cribbage_sent_bytes_total", "counter"},
        {"cribbage_room_check_rounds_total", "counter"},
        {"cribbage_room_check_rounds_late_total", "counter"},
        {"cribbage_move_to_state_seconds", "histogram"},
    };
    // The whole map is compared, so a family added to or removed from the rendering must be
    // changed in this list as well.
    EXPECT_EQ(types, expected);
}

TEST(ServerMetrics, CountsWhatItIsToldAndShowsTheGaugesItIsGiven)
{
    // The instance outlives a single test, so counts left by an earlier one are cleared before the
    // exact values below are built up.
    ServerMetrics& metrics = ServerMetrics::instance();
    metrics.reset();
    metrics.connectionRefused(ConnectionRefusal::Handshake);
    metrics.connectionRefused(ConnectionRefusal::Handshake);
    metrics.connectionRefused(ConnectionRefusal::MaxConnections);
    metrics.gameStarted();
    metrics.gameStarted();
    metrics.gameFinished();
    // The first byte of a message gives its type and the rest is not looked at for the count. Type
    // 99 has no name and is counted as other; the empty message further down is counted nowhere,
    // which is why other stays at 1.
    const char ping[8] = {static_cast<char>(rfbPing)};
    const char state[3] = {static_cast<char>(rfbGameState), 1, 2};
    const char unknown[1] = {static_cast<char>(99)};
    const char reclaim[1] = {static_cast<char>(rfbReclaimSeat)};
    metrics.messageIn(ping, sizeof ping);
    metrics.messageIn(reclaim, sizeof reclaim);
    metrics.messageIn(unknown, sizeof unknown);
    metrics.messageIn(nullptr, 0);
    metrics.messageOut(state, sizeof state);
    metrics.messageOut(state, sizeof state);
    metrics.messageOut(ping, sizeof ping);
    // Bytes are counted apart from messages: 20 + 7 gives the 27 expected below, and the sizes
    // passed to messageIn add nothing to it.
    metrics.bytesIn(20);
    metrics.bytesIn(7);
    metrics.bytesOut(1000);
    // 3 ms is past the 0.0025 bound and within 0.005, so the first of these buckets stays 0 and
    // the second shows 1.
    metrics.moveAnswered(milliseconds(3));
    metrics.connectionClosed(ConnectionClose::SlowReader);
    metrics.connectionClosed(ConnectionClose::Silent);
    metrics.connectionClosed(ConnectionClose::Silent);
    metrics.chatDropped(ChatDrop::RecipientBackedUp);
    // The flag picks the label: false counts as kind move, true as kind show, hence 1 and 2 below.
    metrics.turnLimitPassed(false);
    metrics.turnLimitPassed(true);
    metrics.turnLimitPassed(true);
    metrics.seatHeld();
    metrics.seatReclaimed();
    metrics.adminRequestRefused();

    ServerGauges gauges;
    gauges.connections = 5;
    gauges.rooms = 2;
    gauges.people = 3;
    gauges.computers = 1;
    gauges.spectators = 4;
    gauges.waiting = 6;
    const auto samples = samplesOf(metrics.render(gauges));
    const std::map<std::string, std::string> expected = {
        {"cribbage_connections_open", "5"},
        {"cribbage_connections_refused_total{reason=\"max_connections\"}", "1"},
        {"cribbage_connections_refused_total{reason=\"handshake\"}", "2"},
        {"cribbage_rooms", "2"},
        {"cribbage_seats{kind=\"people\"}", "3"},
        {"cribbage_seats{kind=\"computer\"}", "1"},
        {"cribbage_seats{kind=\"spectators\"}", "4"},
        {"cribbage_seats{kind=\"waiting\"}", "6"},
        {"cribbage_games_started_total", "2"},
        {"cribbage_games_finished_total", "1"},
        {"cribbage_messages_received_total{type=\"rfbPing\"}", "1"},
        {"cribbage_messages_received_total{type=\"rfbGameState\"}", "0"},
        {"cribbage_messages_received_total{type=\"other\"}", "1"},
        {"cribbage_messages_received_total{type=\"rfbReclaimSeat\"}", "1"},
        {"cribbage_messages_sent_total{type=\"rfbTurnLimit\"}", "0"},
        {"cribbage_messages_sent_total{type=\"rfbGameState\"}", "2"},
        {"cribbage_messages_sent_total{type=\"rfbPing\"}", "1"},
        {"cribbage_messages_sent_total{type=\"other\"}", "0"},
        {"cribbage_received_bytes_total", "27"},
        {"cribbage_sent_bytes_total", "1000"},
        {"cribbage_move_to_state_seconds_bucket{le=\"0.0025\"}", "0"},
        {"cribbage_move_to_state_seconds_bucket{le=\"0.005\"}", "1"},
        {"cribbage_move_to_state_seconds_count", "1"},
        {"cribbage_move_to_state_seconds_sum", "0.003"},
        {"cribbage_connections_closed_total{reason=\"slow_reader\"}", "1"},
        {"cribbage_connections_closed_total{reason=\"silent\"}", "2"},
        {"cribbage_connections_closed_total{reason=\"peer_closed\"}", "0"},
        {"cribbage_chat_lines_dropped_total{reason=\"recipient_backed_up\"}", "1"},
        {"cribbage_chat_lines_dropped_total{reason=\"sender_over_limit\"}", "0"},
        {"cribbage_turn_limits_passed_total{kind=\"move\"}", "1"},
        {"cribbage_turn_limits_passed_total{kind=\"show\"}", "2"},
        {"cribbage_seats_held_total", "1"},
        {"cribbage_seats_reclaimed_total", "1"},
        {"cribbage_admin_requests_refused_total", "1"},
    };
    // Only the listed series are checked, so others may be present. The zeros in the list matter:
    // a series must be written before its first event, and the ASSERT also keeps at() from
    // throwing on a missing one.
    for (const auto& [name, value] : expected) {
        ASSERT_EQ(samples.count(name), 1u) << name;
        EXPECT_EQ(samples.at(name), value) << name;
    }
    // Every type the protocol names has its own series in both directions.
    for (const char* type : {"rfbPing", "rfbClientIdentity", "rfbGameState", "rfbCardMovedToHand", "rfbOk",
                             "rfbRequestRoomList", "rfbRoomList", "rfbRequestJoinRoom", "rfbClientList", "rfbChat"}) {
        for (const char* direction : {"received", "sent"}) {
            EXPECT_EQ(samples.count(std::string("cribbage_messages_") + direction + "_total{type=\"" + type + "\"}"), 1u)
                << direction << " " << type;
        }
    }
    // Leaves the shared instance at zero for later tests. A failed ASSERT above returns before
    // this line, so a test must still reset at its own start.
    metrics.reset();
}

} // namespace
