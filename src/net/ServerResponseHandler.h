#pragma once

#include "net/MsgType.h"

// What the client connection hands each received message to, one handler per message type.
// Called on the connection's reading thread, or, for rfbSocketDisconnected, on whichever thread
// noticed the loss (then with a null buffer and length 0). The buffer belongs to the connection and
// is valid only during the call. A handler for rfbSocketDisconnected must not send: the loss may be
// reported while the connection's send lock is held.
class ServerResponseHandler {
public:
    virtual ~ServerResponseHandler() = default;
    virtual void OnServerResponse(MsgType type, char* buffer, int length) = 0;
};
