#pragma once

#include "net/MsgType.h"
#include "net/RfbMessage.h"

// What the client connection hands each received message to, one handler per message type, on the
// UI thread as the connection's update() runs. The buffer belongs to the connection and is valid
// only during the call; `length` is the message's whole length, for rfbClientIdentity its payload
// length alone.
class ServerResponseHandler {
public:
    virtual ~ServerResponseHandler() = default;
    // The loss (rfbSocketDisconnected, with a null buffer and length 0), and a message that frames
    // but whose bytes make no record.
    virtual void OnServerResponse(MsgType type, char* buffer, int length) = 0;
    // A message the codec decoded. By default handed on as bytes.
    virtual void OnServerMessage(const RfbMessage& message, char* buffer, int length)
    {
        OnServerResponse(typeOf(message), buffer, length);
    }
};
