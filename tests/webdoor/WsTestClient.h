#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A WebSocket client for tests, on a blocking socket to 127.0.0.1 with a time limit on every
// read: it sends whatever frames a test asks for, well-formed or not, and reads what comes back.
class WsTestClient {
public:
    struct Frame {
        int opcode = 0;
        bool fin = true;
        std::string payload;
    };
    // Opcodes of the protocol.
    static constexpr int kContinuation = 0, kText = 1, kBinary = 2, kClose = 8, kPing = 9, kPong = 10;

    WsTestClient() = default;
    ~WsTestClient();
    WsTestClient(const WsTestClient&) = delete;
    WsTestClient& operator=(const WsTestClient&) = delete;

    // `receiveBuffer` > 0 shrinks the socket's receive buffer, for a client that reads slowly.
    bool connect(int port, int receiveBuffer = 0);
    // Sends the upgrade request for `path`; `origin` empty sends none. The answer's status code
    // (101 when upgraded), or -1 when the connection ended first.
    int upgrade(int port, const std::string& path = "/play", const std::string& origin = "use-own");
    // Sends raw bytes.
    bool sendRaw(std::string_view bytes);
    // One frame; masked as a browser's are unless told otherwise; `rsv` sets reserved bits.
    bool sendFrame(int opcode, std::string_view payload, bool fin = true, bool masked = true, int rsv = 0);
    // The next frame, or nothing when the connection ended or nothing came in time.
    std::optional<Frame> readFrame(int timeoutMs = 3000);
    // Reads frames up to a close frame: its status code; -1 when the connection ended without one.
    int readCloseCode(int timeoutMs = 3000);
    // Whether the server ended the TCP connection within the time (it read to the end).
    bool endedByServer(int timeoutMs = 3000);
    // As a browser does: answers a close frame with its own, then waits for the end. True once
    // the server ended the connection, with or without a close frame first.
    bool closedByServer(int timeoutMs = 3000);
    // The head of an HTTP answer, read up to its empty line.
    std::string readHead(int timeoutMs = 3000);
    // Everything until the server closes.
    std::string readAll(int timeoutMs = 3000);
    int descriptor() const { return m_fd; }
    void close();

private:
    bool readExact(char* out, std::size_t length, int timeoutMs);

    int m_fd = -1;
    std::string m_pending;
    // A read found the connection's end.
    bool m_ended = false;
};

// The upgrade request `WsTestClient::upgrade` sends; `origin` "use-own" names the page at the
// request's own host, empty sends none.
std::string upgradeRequest(int port, const std::string& path = "/play", const std::string& origin = "use-own");
// `count` connections that have each sent an upgrade request and read nothing yet: a crowd at the
// door at once. Fewer when connecting failed.
std::vector<std::unique_ptr<WsTestClient>> upgradeCrowd(int port, int count);
// How a crowd fared: upgraded (101), or refused with an answer or by a closed connection.
struct CrowdTally {
    int upgraded = 0;
    int refused = 0;
};
CrowdTally tallyCrowd(std::vector<std::unique_ptr<WsTestClient>>& crowd, int timeoutMs = 10000);

// The answer to a raw HTTP request sent to 127.0.0.1:port, read to its end.
std::string httpExchange(int port, const std::string& request);
// The status code of an HTTP answer's first line, or -1.
int statusOf(const std::string& answer);
// A header's value from an answer's head (name without regard to case); empty when absent.
std::string headerOf(const std::string& answer, const std::string& name);
// The body after the head.
std::string bodyOf(const std::string& answer);
