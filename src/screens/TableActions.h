#pragma once

#include "net/RfbChatMsgClass.h"

// What the layers ask of the server, through the game manager; UI thread. Each does nothing while
// there is no connection.
class TableActions {
public:
    virtual ~TableActions() = default;
    virtual void SendMoveCardToServer(int cardId, int fromHandId, int toHandId, bool faceUpForAll,
                                      bool faceUpForOwner) = 0;
    virtual void SendOKToServer() = 0;
    // Also shows the line on the table as the player's own, once it has gone to the server.
    virtual void sendChatMsg(const RfbChatMsgClass& line) = 0;
    // The cut by place in the spread deck, on a connection with the extension; false, and nothing
    // sent, without it.
    virtual bool SendCutAtPlaceToServer(int place) = 0;
    // Leaves the game-over screen for the next game at this table: the table takes up the states
    // held since the game ended, and the OK goes to the server.
    virtual void playAgain() = 0;
};
