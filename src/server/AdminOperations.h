#pragma once

#include <functional>
#include <string>

// What the admin HTTP interface may ask of the server core, handed to it when it starts, so the
// interface knows nothing of the core beyond these operations.
struct AdminOperations {
    // The "/status" text.
    std::function<std::string()> status;
    // Every room's chat history, the "/chat" text.
    std::function<std::string()> chatHistory;
    // Sends a chat line to every room; a member that cannot take it is closed, the rest get it.
    std::function<void(const std::string&)> broadcastChat;
    // Every metric in the monitoring text format, the "/metrics" text.
    std::function<std::string()> metrics;
    // The token a request must carry; empty: none is asked for.
    std::function<std::string()> adminToken;
    // Ends the process with exit status 1; never returns.
    std::function<void()> shutDown;
};
