#pragma once

#include "model/BotLevel.h"
#include "util/SharedSetting.h"

class ServerConfig;

// What the lobby and its rooms are told of the configuration, handed to them as a value when the
// server starts. Only the computer's level may change while the server runs (the app's menu sets
// it), so it is read through the setting it lives in.
struct LobbySettings {
    // Whole seconds a lone player waits before a computer player sits down.
    int maxWaitTimeForOpponent = 0;
    // Seconds a person may take over a cut or a pegging play, and over the discard, before the
    // computer acts for them once; 0: no limit. Against the computer only when the flag is set.
    int turnTimeLimit = 25;
    int discardTimeLimit = 60;
    // Seconds a person may take to confirm a show before the computer confirms it for them; 0:
    // none (the show still goes on after 200 s).
    int showTimeLimit = 20;
    bool timeLimitsAgainstComputer = false;
    // Seconds a dropped person's seat is kept for their return; 0 hands it to the computer at once.
    int seatHoldSeconds = 120;
    // Seconds the code of a table opened for a friend works.
    int friendCodeSeconds = 600;
    // Every client is sent the whole game instead of what its seat may see.
    bool sendAllCards = false;
    // How the computer plays; null plays the expert.
    const SharedSetting<BotLevel>* botLevel = nullptr;

    BotLevel level() const { return botLevel != nullptr ? botLevel->load() : BotLevel::EXPERT; }
};

// The lobby's settings from the server's configuration; the level is read live from it.
LobbySettings lobbySettingsOf(const ServerConfig& config);
