#pragma once

#include "client/FakeServer.h"
#include "model/RFBGameStateClass.h"
#include "net/ServerConnection.h"
#include "net/ServerResponseHandler.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace clienttest {

// Records every call it gets, with a copy of the bytes it was handed.
class RecordingHandler : public ServerResponseHandler {
public:
    struct Call {
        MsgType type;
        // The message as handed over: for rfbClientIdentity the 8-byte header and `length`
        // bytes after it, for every other type the first `length` bytes.
        Bytes bytes;
        int length;
        bool nullBuffer;
    };

    void OnServerResponse(MsgType type, char* buffer, int length) override;
    std::vector<Call> calls();
    int count(MsgType type);
    // Waits until at least n calls were recorded.
    bool waitForCalls(std::size_t n);

private:
    std::mutex m_lock;
    std::vector<Call> m_calls;
};

// Starts a connection's connect, capturing what it logs (on standard error). From then on, to
// the end of the test, every wait of the test support moves the connection on a frame, as the
// app's frame loop does.
class Connector {
public:
    explicit Connector(ServerConnection& connection);
    ~Connector();
    // Moves the connection on until its connect and handshake ended (for at most 3 s) and gives
    // what it wrote to standard output.
    std::string finish();

private:
    ServerConnection& m_connection;
    std::string m_output;
    bool m_finished = false;
};
// The frame loop of the connections started by Connectors: one update() each.
void updateConnections();
// Leaves a connection out of that loop before it ends, for a test that makes another after it.
void forgetConnection(const ServerConnection& connection);

// A game state with the given seats as hands (each holding one card) and a score line, encoded as
// the server sends it.
RFBGameStateClass stateWithSeats(const std::vector<int>& seatIds);
Bytes encode(const RFBGameStateClass& state);

// The number of threads of this process.
int threadCount();
// Whether the number of threads comes to `n`: a joined thread may still be listed for a moment
// while the system finishes removing it.
bool threadCountSettlesAt(int n);

} // namespace clienttest
