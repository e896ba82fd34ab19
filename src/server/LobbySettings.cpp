/*
 * Copies the lobby's part of the server configuration into a value. Only the computer's level
 * stays tied to its source, by a pointer into config, so the configuration must outlive the
 * returned settings and their copies.
 */
#include "server/LobbySettings.h"

#include "server/ServerConfig.h"

LobbySettings lobbySettingsOf(const ServerConfig& config)
{
    LobbySettings settings;
    settings.maxWaitTimeForOpponent = config.m_maxWaitTimeForOpponent;
    settings.turnTimeLimit = config.m_turnTimeLimit;
    settings.discardTimeLimit = config.m_discardTimeLimit;
    settings.showTimeLimit = config.m_showTimeLimit;
    settings.timeLimitsAgainstComputer = config.m_timeLimitsAgainstComputer;
    settings.seatHoldSeconds = config.m_seatHoldSeconds;
    settings.friendCodeSeconds = config.m_friendCodeSeconds;
    settings.sendAllCards = config.m_sendAllCards;
    // The app's menu changes the level while the server runs.
    settings.botLevel = &config.m_botLevel;
    return settings;
}
