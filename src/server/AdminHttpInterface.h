#pragma once

#include "server/AdminOperations.h"

#include <memory>
#include <string>

class AdminDoor;
struct mg_context;

// The admin HTTP interface: "/die", "/status", "/status.json", "/chat", "/broadcastchat",
// "/records/backup", "/metrics" and "/health" (200 while the server takes players, 503 otherwise;
// it asks for no token), chosen by the exact path; any other path gets 404. "/die" is answered,
// then the server is asked to stop. A request the door refuses (see AdminDoor) gets 403, and so
// does one without the token when an admin token is configured: it must carry the header
// X-Admin-Token or the query variable "token" with that value. A request not whole within two
// seconds is dropped. The library's own messages go to the server's log. It reaches the server
// only through the operations it was started with.
class AdminHttpInterface {
public:
    // Listens on `address`:`port`. Null when the library could not start (the port is taken, say;
    // the log then names the address, the port and the reason) and for a negative port.
    static std::unique_ptr<AdminHttpInterface> start(const std::string& address, int port,
                                                     AdminOperations operations);
    // Stops the library (it takes up to two seconds to let go of its workers).
    ~AdminHttpInterface();
    AdminHttpInterface(const AdminHttpInterface&) = delete;
    AdminHttpInterface& operator=(const AdminHttpInterface&) = delete;

    // The port the library listens on (useful when started on port 0), or -1.
    int boundPort() const;
    // The "HTTP/1.1 200 OK" answer carrying `text`, text/plain unless told otherwise.
    static std::string okAnswer(const std::string& text, const std::string& contentType = "text/plain");

private:
    AdminHttpInterface(AdminOperations operations, const std::string& listenAddress);
    // Returns the status code it answered with.
    static int handleRequest(struct mg_connection* conn);
    static int logLibraryMessage(const struct mg_connection* conn, const char* message);

    AdminOperations m_operations;
    std::unique_ptr<AdminDoor> m_door;
    mg_context* m_context = nullptr;
};
