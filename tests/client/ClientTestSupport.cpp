/*
 * Supplies the client tests with a recording handler, a way to start connections, ready-made game
 * states and a thread count. A Connector registers its connection in a static list, and
 * updateConnections, installed as the default frame during static initialization, updates those
 * connections and then the managers. A test listener empties the list after each test. The list
 * holds bare pointers, so a connection destroyed earlier has to be taken out with
 * forgetConnection.
 */
#include "client/ClientTestSupport.h"

#include "client/TableManager.h"

#include "model/HandIds.h"
#include "net/RfbProtocol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <thread>

namespace clienttest {

void RecordingHandler::OnServerResponse(MsgType type, char* buffer, int length)
{
    Call call{type, {}, length, buffer == nullptr};
    if (buffer != nullptr && length > 0) {
        // For an identity, the reported length leaves out the header, which is added here so that
        // the whole message is copied.
        int copied = type == rfbClientIdentity ? sz_rfbClientIdentityHeader + length : length;
        call.bytes.assign(buffer, buffer + copied);
    }
    std::lock_guard<std::mutex> lock(m_lock);
    m_calls.push_back(std::move(call));
}

std::vector<RecordingHandler::Call> RecordingHandler::calls()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_calls;
}

int RecordingHandler::count(MsgType type)
{
    std::lock_guard<std::mutex> lock(m_lock);
    int n = 0;
    for (const Call& c : m_calls) {
        n += c.type == type ? 1 : 0;
    }
    return n;
}

bool RecordingHandler::waitForCalls(std::size_t n)
{
    // The lock is taken anew on each poll, so the handler can record calls in between.
    return eventually([&] {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_calls.size() >= n;
    });
}

namespace {

// The connections the Connectors of the running test started; forgotten when the test ends.
std::vector<ServerConnection*> g_connections;

class ForgetConnections : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override { g_connections.clear(); }
};

const bool g_forgetting = [] {
    // The listener list takes ownership of the object, so nothing here deletes it.
    testing::UnitTest::GetInstance()->listeners().Append(new ForgetConnections);
    setDefaultFrame(updateConnections);
    return true;
}();

} // namespace

void updateConnections()
{
    for (ServerConnection* connection : g_connections) {
        connection->update();
    }
    updateManagers();
}

void forgetConnection(const ServerConnection& connection)
{
    g_connections.erase(std::remove(g_connections.begin(), g_connections.end(), &connection), g_connections.end());
}

Connector::Connector(ServerConnection& connection) : m_connection(connection)
{
    (void)g_forgetting;
    // A connection listed twice would be updated twice per frame.
    if (std::find(g_connections.begin(), g_connections.end(), &connection) == g_connections.end()) {
        g_connections.push_back(&connection);
    }
    // The connection's texts are lines of the log, on standard error.
    testing::internal::CaptureStderr();
    connection.initialize();
}

Connector::~Connector()
{
    finish();
}

std::string Connector::finish()
{
    // Runs once; later calls, including the destructor's, return the stored text.
    if (!m_finished) {
        eventually([this] { return !m_connection.isConnecting(); });
        m_output = testing::internal::GetCapturedStderr();
        m_finished = true;
    }
    return m_output;
}

RFBGameStateClass stateWithSeats(const std::vector<int>& seatIds)
{
    RFBGameStateClass state;
    int card = 1;
    // For {12, 66000}, hand 12 gets card 1 and hand 66000 card 2; the score line and the turn go
    // to 12.
    for (int id : seatIds) {
        state.createNewHandWithId(id, true, false);
        state.MoveCard(card++, HAND_DECK, id, false, true);
    }
    RFBHandClass line;
    line.setHandId(seatIds.empty() ? 0 : seatIds.front());
    line.textId = 3;
    line.score = 2;
    state.addScoreHand(line);
    state.setGameStage(STAGE_DISCARD);
    state.setCurrentTurnPlayerId(seatIds.empty() ? -1 : seatIds.front());
    return state;
}

Bytes encode(const RFBGameStateClass& state)
{
    // Starts at the largest message size and is cut to the length written.
    Bytes m(static_cast<std::size_t>(rfbMaxMessageSize));
    int n = state.getInBuff(m.data(), rfbMaxMessageSize);
    m.resize(static_cast<std::size_t>(n));
    return m;
}

int threadCount()
{
    // ThreadSanitizer starts a helper thread with the first thread a process makes; let that
    // happen before anything is counted.
    static const bool warmedUp = [] {
        std::thread([] {}).join();
        return true;
    }();
    (void)warmedUp;
    // On Linux this directory has one entry per thread; names starting with a dot are skipped
    // below.
    DIR* dir = opendir("/proc/self/task");
    if (dir == nullptr) {
        return -1;
    }
    int n = 0;
    while (dirent* entry = readdir(dir)) {
        n += entry->d_name[0] != '.' ? 1 : 0;
    }
    closedir(dir);
    return n;
}

bool threadCountSettlesAt(int n)
{
    return eventually([n] { return threadCount() == n; }, std::chrono::milliseconds(1000));
}

} // namespace clienttest
