#pragma once

#include "net/ServerResponseHandler.h"

#include <functional>
#include <utility>

// A handler made of two functions, so that whoever takes the connection's messages (the game
// manager) need not derive from the interface: the connection then knows nothing of it.
class CallbackResponseHandler : public ServerResponseHandler {
public:
    using OnResponse = std::function<void(MsgType type, char* buffer, int length)>;
    using OnMessage = std::function<void(const RfbMessage& message, char* buffer, int length)>;

    CallbackResponseHandler(OnResponse onResponse, OnMessage onMessage)
        : m_onResponse(std::move(onResponse)), m_onMessage(std::move(onMessage))
    {
    }

    void OnServerResponse(MsgType type, char* buffer, int length) override { m_onResponse(type, buffer, length); }
    void OnServerMessage(const RfbMessage& message, char* buffer, int length) override
    {
        m_onMessage(message, buffer, length);
    }

private:
    OnResponse m_onResponse;
    OnMessage m_onMessage;
};
