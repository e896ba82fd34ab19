#pragma once

#include "net/RfbExtensionMessages.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace clienttest {

using Bytes = std::vector<char>;

// The client runs on the test's thread, moved on by a frame loop the test sets: every wait of
// this file (eventually, the fake server's accept and reads) runs the frame loop while it waits.
// One at a time; the scope puts back the one before.
class FrameLoop {
public:
    explicit FrameLoop(std::function<void()> frame);
    ~FrameLoop();
    FrameLoop(const FrameLoop&) = delete;
    FrameLoop& operator=(const FrameLoop&) = delete;

private:
    std::function<void()> m_before;
};
// One frame of the loop set, or of the default one while none is set.
void runFrame();
void setDefaultFrame(std::function<void()> frame);

// Polls a condition, running the frame loop meanwhile; false after `limit`.
bool eventually(const std::function<bool()>& condition,
                std::chrono::milliseconds limit = std::chrono::milliseconds(3000));

// A game server played by the test: a listening socket on 127.0.0.1 at a port the system picked,
// and one accepted connection driven by hand with plain blocking calls, each bounded by a
// receive time-out so a test that goes wrong fails instead of hanging.
class FakeServer {
public:
    FakeServer();
    ~FakeServer();
    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;

    int port() const { return m_port; }
    // Waits for the client's connection; false after the time-out.
    bool accept(std::chrono::milliseconds limit = std::chrono::milliseconds(3000));
    // Whether a connection is waiting to be accepted, within `limit`.
    bool hasPendingConnection(std::chrono::milliseconds limit);
    // Sends the 12-byte version text (ours unless another is given) and reads the client's.
    // Returns the client's 12 bytes, empty when they did not come. A client that answers with the
    // extended text has its extension messages framed from then on.
    std::string handshake(const std::string& version = "");
    void send(const Bytes& bytes);
    // Exactly n bytes from the client, or fewer when it closed or went quiet past the time-out.
    Bytes read(int n);
    // One whole client-to-server message, framed as the server frames it; empty on end or
    // time-out.
    Bytes readMessage();
    // The next message that is not a ping.
    Bytes readMessageSkippingPings();
    // True when the client closed its end (reads give end of file) within the time-out. Pings
    // still arriving are skipped.
    bool seesClose();
    // Closes the accepted connection.
    void closeClient();
    // Closes the listening socket, so nothing answers on the port any more.
    void stopListening();
    void setReadTimeout(std::chrono::milliseconds limit);

private:
    int m_listenFd = -1;
    int m_clientFd = -1;
    int m_port = 0;
    bool m_extension = false;
    std::chrono::milliseconds m_readTimeout{3000};
};

// Messages as a server sends them.
Bytes ping();
Bytes identityMessage(int clientId, const std::string& name, int picture);
// An rfbClientIdentity whose payload length is `length` (filled with zeros).
Bytes identityWithLength(int length);
Bytes chatMessage(const std::string& text, int word1 = 0, int word2 = 0);
Bytes roomListMessage(int rooms);
// The extension's messages to a client.
Bytes seatTokenMessage(const RfbSeatToken& token);
Bytes reclaimResultMessage(RfbReclaimResult result);
Bytes chatFromMessage(const RfbChatFrom& line);
Bytes turnLimitMessage(const std::vector<RfbTurnLimitEntry>& entries);
Bytes clientListMessage(const std::vector<std::string>& names);
// A header of `headerSize` bytes with `type` and the payload length, then `payload` bytes of 'q'.
Bytes withLength(int type, int headerSize, int payloadLength, int payload);

} // namespace clienttest
