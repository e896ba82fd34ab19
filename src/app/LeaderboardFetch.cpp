/*
 * Runs one leaderboard request over its own connection, from connecting to a final status. The
 * constructor registers the handlers and starts the connection, and each update then pumps it,
 * sends the request once and counts down the time. Messages that arrive move m_status on from
 * Asking, and it never changes again after that.
 */
#include "app/LeaderboardFetch.h"

LeaderboardFetch::LeaderboardFetch(const std::string& host, int port, ServerConnection::KeyProver prover)
    : m_handler([this](MsgType type, char*, int) {
                    // Only a disconnection while still asking counts as a failure; one that
                    // follows the answer must not overwrite Answered.
                    if (type == rfbSocketDisconnected && m_status == Status::Asking) {
                        m_status = Status::NotAvailable;
                    }
                },
                [this](const RfbMessage& message, char*, int) { onMessage(message); })
{
#ifndef __EMSCRIPTEN__
    // A page's online server is always the one that served it; elsewhere it is a setting.
    if (host.empty()) {
        m_status = Status::NotAvailable;
        return;
    }
#endif
    m_connection = std::make_unique<ServerConnection>(host, port, false);
    // Noted before the move below, which takes the prover away.
    m_proving = static_cast<bool>(prover);
    m_connection->setKeyProver(std::move(prover));
    m_connection->registerForOnServerResponse(rfbSocketDisconnected, &m_handler);
    m_connection->registerForOnServerResponse(rfbLeaderboard, &m_handler);
    m_connection->initialize();
}

LeaderboardFetch::~LeaderboardFetch()
{
    if (m_connection) {
        m_connection->closeConnection();
    }
}

void LeaderboardFetch::update(float dt)
{
    if (m_status != Status::Asking) {
        return;
    }
    m_connection->update();
    // Pumping the connection may have run the handlers, so the status is looked at again. With an
    // answer or a disconnection the connection has done its work.
    if (m_status != Status::Asking) {
        giveUp();
        return;
    }
    // Once the key is proved (or refused): the answer then holds the player's own rank.
    const bool proved = !m_proving || !m_connection->hasExtension() || m_connection->keyResult().has_value();
    if (!m_asked && m_connection->getState() == ServerConnection::kStateHandshaken && proved) {
        if (!m_connection->requestLeaderboard()) {
            // A server of the described protocol only.
            m_status = Status::NotAvailable;
            giveUp();
            return;
        }
        m_asked = true;
    }
    // Connecting, handshake and proving the key all use up the same 15 seconds as the answer.
    m_timeLeft -= dt;
    if (m_timeLeft <= 0.0f) {
        m_status = Status::NotAvailable;
        giveUp();
    }
}

void LeaderboardFetch::onMessage(const RfbMessage& message)
{
    if (const auto* board = std::get_if<RfbLeaderboardMsg>(&message); board != nullptr && m_status == Status::Asking) {
        m_answer = *board;
        m_status = Status::Answered;
    }
}

void LeaderboardFetch::giveUp()
{
    m_connection->closeConnection();
}
