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
    std::map<std::string, std::string> samples;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line[0] != '#') {
            const std::size_t space = line.rfind(' ');
            samples[line.substr(0, space)] = line.substr(space + 1);
        }
    }
    return samples;
}

TEST(DurationHistogram, CountsEachDurationIntoTheFirstBucketThatHoldsIt)
{
    DurationHistogram histogram;
    for (const auto d : {microseconds(50), microseconds(100), microseconds(101), microseconds(900),
                         std::chrono::duration_cast<microseconds>(milliseconds(30)),
                         std::chrono::duration_cast<microseconds>(milliseconds(2500))}) {
        histogram.observe(d);
    }
    std::string out;
    histogram.render(out, "t");
    const auto samples = samplesOf(out);
    struct Bucket {
        const char* le;
        const char* cumulative;
    } buckets[] = {
        {"0.0001", "2"}, {"0.00025", "3"}, {"0.0005", "3"}, {"0.001", "4"}, {"0.0025", "4"}, {"0.005", "4"},
        {"0.01", "4"},   {"0.025", "4"},   {"0.05", "5"},   {"0.1", "5"},   {"0.25", "5"},   {"1", "5"},
        {"+Inf", "6"},
    };
    for (const Bucket& b : buckets) {
        EXPECT_EQ(samples.at(std::string("t_bucket{le=\"") + b.le + "\"}"), b.cumulative) << b.le;
    }
    EXPECT_EQ(samples.at("t_count"), "6");
    EXPECT_EQ(samples.at("t_sum"), "2.531151");
    EXPECT_EQ(samples.size(), std::size(buckets) + 2);

    histogram.reset();
    out.clear();
    histogram.render(out, "t");
    EXPECT_EQ(samplesOf(out).at("t_bucket{le=\"+Inf\"}"), "0");
    EXPECT_EQ(samplesOf(out).at("t_sum"), "0");
}

TEST(ServerMetrics, RendersEveryFamilyWithHelpAndTypeBeforeItsSamples)
{
    ServerMetrics& metrics = ServerMetrics::instance();
    metrics.reset();
    const std::string text = metrics.render(ServerGauges{});

    const std::regex help(R"(# HELP ([a-z_]+) \S.*)");
    const std::regex type(R"(# TYPE ([a-z_]+) (counter|gauge|histogram))");
    const std::regex sampleLine(R"(([a-z_]+)(\{[a-z_]+="[^"\\\n]*"\})? (\d+(\.\d+)?(e[-+]\d+)?))");
    std::map<std::string, std::string> types;
    std::string helped;
    std::string current;
    std::istringstream lines(text);
    std::string line;
    std::smatch m;
    while (std::getline(lines, line)) {
        if (std::regex_match(line, m, help)) {
            EXPECT_EQ(types.count(m[1]), 0u) << "one family per name: " << line;
            helped = m[1];
        } else if (std::regex_match(line, m, type)) {
            EXPECT_EQ(m[1], helped) << "TYPE follows its HELP: " << line;
            current = m[1];
            types[current] = m[2];
        } else {
            ASSERT_TRUE(std::regex_match(line, m, sampleLine)) << line;
            const std::string name = m[1];
            if (types[current] == "histogram") {
                EXPECT_TRUE(name == current + "_bucket" || name == current + "_sum" || name == current + "_count")
                    << line;
            } else {
                EXPECT_EQ(name, current) << line;
            }
        }
    }
    EXPECT_EQ(text.back(), '\n');
    const std::map<std::string, std::string> expected = {
        {"cribbage_connections_open", "gauge"},
        {"cribbage_connections_refused_total", "counter"},
        {"cribbage_rooms", "gauge"},
        {"cribbage_seats", "gauge"},
        {"cribbage_games_started_total", "counter"},
        {"cribbage_games_finished_total", "counter"},
        {"cribbage_messages_in_total", "counter"},
        {"cribbage_messages_out_total", "counter"},
        {"cribbage_bytes_in_total", "counter"},
        {"cribbage_bytes_out_total", "counter"},
        {"cribbage_room_check_rounds_total", "counter"},
        {"cribbage_room_check_rounds_late_total", "counter"},
        {"cribbage_records_written_total", "counter"},
        {"cribbage_record_write_failures_total", "counter"},
        {"cribbage_move_to_state_seconds", "histogram"},
    };
    EXPECT_EQ(types, expected);
}

TEST(ServerMetrics, CountsWhatItIsToldAndShowsTheGaugesItIsGiven)
{
    ServerMetrics& metrics = ServerMetrics::instance();
    metrics.reset();
    metrics.connectionRefused(ConnectionRefusal::Handshake);
    metrics.connectionRefused(ConnectionRefusal::Handshake);
    metrics.connectionRefused(ConnectionRefusal::MaxConnections);
    metrics.gameStarted();
    metrics.gameStarted();
    metrics.gameFinished();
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
    metrics.bytesIn(20);
    metrics.bytesIn(7);
    metrics.bytesOut(1000);
    metrics.moveAnswered(milliseconds(3));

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
        {"cribbage_messages_in_total{type=\"rfbPing\"}", "1"},
        {"cribbage_messages_in_total{type=\"rfbGameState\"}", "0"},
        {"cribbage_messages_in_total{type=\"other\"}", "1"},
        {"cribbage_messages_in_total{type=\"rfbReclaimSeat\"}", "1"},
        {"cribbage_messages_out_total{type=\"rfbTurnLimit\"}", "0"},
        {"cribbage_messages_out_total{type=\"rfbGameState\"}", "2"},
        {"cribbage_messages_out_total{type=\"rfbPing\"}", "1"},
        {"cribbage_messages_out_total{type=\"other\"}", "0"},
        {"cribbage_bytes_in_total", "27"},
        {"cribbage_bytes_out_total", "1000"},
        {"cribbage_move_to_state_seconds_bucket{le=\"0.0025\"}", "0"},
        {"cribbage_move_to_state_seconds_bucket{le=\"0.005\"}", "1"},
        {"cribbage_move_to_state_seconds_count", "1"},
        {"cribbage_move_to_state_seconds_sum", "0.003"},
    };
    for (const auto& [name, value] : expected) {
        ASSERT_EQ(samples.count(name), 1u) << name;
        EXPECT_EQ(samples.at(name), value) << name;
    }
    // Every type the protocol names has its own series in both directions.
    for (const char* type : {"rfbPing", "rfbClientIdentity", "rfbGameState", "rfbCardMovedToHand", "rfbOk",
                             "rfbRequestRoomList", "rfbRoomList", "rfbRequestJoinRoom", "rfbClientList", "rfbChat"}) {
        for (const char* direction : {"in", "out"}) {
            EXPECT_EQ(samples.count(std::string("cribbage_messages_") + direction + "_total{type=\"" + type + "\"}"), 1u)
                << direction << " " << type;
        }
    }
    metrics.reset();
}

} // namespace
