#pragma once

#include "client/FakeServer.h"
#include "model/RFBGameStateClass.h"
#include "net/ServerConnection.h"
#include "net/ServerResponseHandler.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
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

// Runs ServerConnection::initialize() on a thread of its own, as the game manager's connect thread
// does, capturing what it writes to standard output.
class Connector {
public:
    explicit Connector(ServerConnection& connection);
    ~Connector();
    // Waits for initialize() to return and gives its standard output.
    std::string finish();

private:
    std::thread m_thread;
    std::string m_output;
    bool m_finished = false;
};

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
