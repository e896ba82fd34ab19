#pragma once

#include <string>

struct mg_connection;
struct mg_context;

// The request handler of the admin HTTP interface: "/die", "/status", "/chat" and
// "/broadcastchat", chosen by the exact path; any other path is claimed and gets no answer. When
// an admin token is configured, a request that carries neither the header X-Admin-Token nor the
// query variable "token" with that value gets 403. Returns nonzero: every request is dealt with.
int start_server_callback(mg_connection* conn);

// Starts and stops the HTTP library for the admin interface.
class AdminHttpInterface {
public:
    // Listens on `address`:`port` with one worker thread and the library's error log in
    // "mongooselogs.log". Null when the library could not start (the port is taken, say).
    static mg_context* start(const std::string& address, int port);
    static void stop(mg_context* context);
    // The port the library listens on (useful when started on port 0), or -1.
    static int boundPort(mg_context* context);
    // The "HTTP/1.1 200 OK" text/plain answer carrying `text`.
    static std::string okAnswer(const std::string& text);
    // Whether the request carries the configured token; true when none is configured.
    static bool isAuthorised(mg_connection* conn);
};
