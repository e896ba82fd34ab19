#include "screens/ScoreBoardLayer.h"

#include "screens/GameStateCopy.h"

void ScoreBoardLayer::gameStateFromServer(const RFBGameStateClass& state)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (GameStateCopy::copy(state, m_state)) {
        m_newData = true;
    }
}

void ScoreBoardLayer::ClientListFromServer(RFBClientListClass& list)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_clientList = list;
    m_newData = true;
}

bool ScoreBoardLayer::applyNewData(
    const std::function<void(const CribbageGameState&, const RFBClientListClass&)>& apply)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_newData) {
        return false;
    }
    apply(m_state, m_clientList);
    m_newData = false;
    return true;
}
