#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

// What the admin HTTP interface may ask of the server core, handed to it when it starts, so the
// interface knows nothing of the core beyond these operations.
struct AdminOperations {
    // The "/status" text, and the same facts as JSON for "/status.json".
    std::function<std::string()> status;
    std::function<std::string()> statusJson;
    // The "/chat" text: the chat history of one room (every room for 0), at most `limit` lines in all.
    std::function<std::string(int roomId, std::size_t limit)> chatHistory;
    // Sends a chat line to every room and says to how many it went; a member that cannot take it
    // is closed, the rest get it.
    std::function<int(const std::string&)> broadcastChat;
    // Every metric in the monitoring text format, the "/metrics" text.
    std::function<std::string()> metrics;
    // "/records/backup": a consistent copy of the records beside them, while play goes on. The
    // copy's path; empty when it failed; none when the server keeps no records.
    std::function<std::optional<std::string>()> backupRecords;
    // Whether the server takes players, for a balancer's checks ("/health"), and what to say.
    std::function<bool(std::string& report)> health;
    // The token a request must carry; empty: none is asked for.
    std::function<std::string()> adminToken;
    // Counts a request refused with 403.
    std::function<void()> refused;
    // "/die", called once its answer is written: asks the server to stop as on SIGTERM (inside the
    // app, ends the process with status 0).
    std::function<void()> shutDown;
};
