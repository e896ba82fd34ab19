#pragma once

#include "net/CallbackResponseHandler.h"
#include "net/RfbMessage.h"
#include "net/ServerConnection.h"

#include <memory>
#include <optional>
#include <string>

// Asks the online server for its leaderboard on a connection of its own, moved on once a frame on
// the UI thread: connect, handshake, the player's key proved (so that the answer holds the
// player's own rank), rfbLeaderboardRequest, the answer. A server without the
// negotiated extension, one that closes the connection or does not answer within the time limit,
// and the want of an online server all end as "not available". The app's own server is never
// asked: it keeps no records.
class LeaderboardFetch {
public:
    enum class Status { Asking, Answered, NotAvailable };

    // Seconds of frame time the answer may take.
    static constexpr float kAnswerLimit = 15.0f;

    // `host` empty: no online server, so nothing is asked (in a page: the server that served it).
    // Without a prover the player is asked about unnamed (rank 0).
    LeaderboardFetch(const std::string& host, int port, ServerConnection::KeyProver prover = {});
    ~LeaderboardFetch();
    LeaderboardFetch(const LeaderboardFetch&) = delete;
    LeaderboardFetch& operator=(const LeaderboardFetch&) = delete;

    // One frame of `dt` seconds.
    void update(float dt);
    Status status() const { return m_status; }
    // The answer, once status() is Answered.
    const RfbLeaderboardMsg& answer() const { return m_answer; }

private:
    void onMessage(const RfbMessage& message);
    void giveUp();

    CallbackResponseHandler m_handler;
    std::unique_ptr<ServerConnection> m_connection;
    Status m_status = Status::Asking;
    bool m_asked = false;
    bool m_proving = false;
    float m_timeLeft = kAnswerLimit;
    RfbLeaderboardMsg m_answer;
};
