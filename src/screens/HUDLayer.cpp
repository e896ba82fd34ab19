#include "screens/HUDLayer.h"

#include "screens/GameStateCopy.h"

void HUDLayer::gameStateFromServer(const RFBGameStateClass& state)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (GameStateCopy::copy(state, m_state)) {
        m_newState = true;
    }
}

bool HUDLayer::applyNewState(const std::function<void(const RFBGameStateClass&)>& apply)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_newState) {
        return false;
    }
    apply(m_state);
    m_newState = false;
    return true;
}
