#include "screens/ConnectionStatusLayer.h"

void ConnectionStatusLayer::ClientListFromServer(RFBClientListClass& list)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_received.previousList = m_received.latestList;
    m_received.latestList = list;
    m_received.listChanged = true;
}

void ConnectionStatusLayer::chatFromServer(const RfbChatMsgClass& line)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_received.chatWord1 = line.word1;
    m_received.chatWord2 = line.word2;
    m_received.chatText = line.text;
    m_received.chatArrived = true;
}

void ConnectionStatusLayer::serverSocketTimeout()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_received.connectionLost = true;
    m_received.listChanged = true;
}

bool ConnectionStatusLayer::applyUpdates(const std::function<void(const Received&)>& apply)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_received.listChanged && !m_received.chatArrived) {
        return false;
    }
    apply(m_received);
    m_received.listChanged = false;
    m_received.chatArrived = false;
    return true;
}
