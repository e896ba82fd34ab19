#include "screens/CardLayer.h"

#include "screens/GameStateCopy.h"

void CardLayer::gameStateFromServer(const RFBGameStateClass& state)
{
    std::lock_guard<std::mutex> lock(m_stateLock);
    if (GameStateCopy::copy(state, m_state)) {
        m_newState = true;
    }
}

bool CardLayer::applyNewState(const std::function<void(CribbageGameState&)>& apply)
{
    std::lock_guard<std::mutex> lock(m_stateLock);
    if (!m_newState) {
        return false;
    }
    apply(m_state);
    m_newState = false;
    return true;
}
