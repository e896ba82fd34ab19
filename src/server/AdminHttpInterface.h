#pragma once

#include "server/AdminOperations.h"

#include <memory>
#include <string>

struct mg_context;

// The admin HTTP interface: "/die", "/status", "/chat" and "/broadcastchat", chosen by the exact
// path; any other path is claimed and gets no answer. When an admin token is configured, a
// request that carries neither the header X-Admin-Token nor the query variable "token" with that
// value gets 403. It reaches the server only through the operations it was started with.
class AdminHttpInterface {
public:
    // Listens on `address`:`port` with the library's error log in "mongooselogs.log". Null when
    // the library could not start (the port is taken, say).
    static std::unique_ptr<AdminHttpInterface> start(const std::string& address, int port,
                                                     AdminOperations operations);
    // Stops the library (it takes up to two seconds to let go of its workers).
    ~AdminHttpInterface();
    AdminHttpInterface(const AdminHttpInterface&) = delete;
    AdminHttpInterface& operator=(const AdminHttpInterface&) = delete;

    // The port the library listens on (useful when started on port 0), or -1.
    int boundPort() const;
    // The "HTTP/1.1 200 OK" text/plain answer carrying `text`.
    static std::string okAnswer(const std::string& text);

private:
    explicit AdminHttpInterface(AdminOperations operations);
    static int handleRequest(struct mg_connection* conn);

    AdminOperations m_operations;
    mg_context* m_context = nullptr;
};
