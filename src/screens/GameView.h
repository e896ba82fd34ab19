#pragma once

#include "model/RFBGameStateClass.h"
#include "net/RFBClientListClass.h"
#include "net/RfbChatMsgClass.h"
#include "net/RfbExtensionMessages.h"

#include <optional>
#include <string>
#include <vector>

// One view of the table, kept by the game manager on the UI thread and read by the layers: the
// latest game state, client list, turn limits and chat line, the player's own id and how the
// connection stands. The layers are told what changed through GameViewListener and read it here.
struct GameView {
    // What happened to the connection last.
    enum class Link {
        // Connecting for the first time, or connected and never lost.
        Up,
        // The connection was lost ("Connection Error!").
        Lost,
        // A new connection is being made ("Reconnecting…").
        Reconnecting,
        // The online server did not answer and the table plays on the app's own server.
        Offline,
        // A new connection is up; `seatLost` says whether the seat could be kept.
        Restored,
    };

    // A chat line as it came, or as the player sent it.
    struct ChatLine {
        RfbChatMsgClass line;
        // Who said it, when the server says so; none for a line without a sender.
        std::optional<std::string> sender;
        // The server says the player sent it (its return).
        bool mine = false;
        // Sent from this table, shown as the player's own before the server returns it.
        bool sentHere = false;
        // The server's own word (on the extension): someone left, is back, the computer played.
        bool notice = false;
    };

    // The player's id: the placeholder until the server's identity answer gives the real one.
    int myClientId = 0;
    // The latest game state received; `hasState` once one came.
    RFBGameStateClass state;
    bool hasState = false;
    // The latest client list and the one before it.
    RFBClientListClass clients;
    RFBClientListClass previousClients;
    // The latest turn limits: who the game waits on and for how long.
    std::vector<RfbTurnLimitEntry> turnLimits;
    // The latest chat line.
    ChatLine chat;
    Link link = Link::Up;
    bool seatLost = false;
};
