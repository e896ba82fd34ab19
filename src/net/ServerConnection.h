#pragma once

#include "net/MsgType.h"
#include "net/RfbChatMsgClass.h"
#include "net/RfbClientInfo.h"
#include "net/RfbExtensionMessages.h"
#include "net/ServerResponseHandler.h"
#include "net/SocketClient.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The client's end of the protocol. initialize() connects to the remote game server, or failing
// that to the in-process server on 127.0.0.1 (on a port of its own), exchanges the version texts and starts
// two threads: the reading thread frames every message from the server and hands it to the handler
// registered for its type, and reports the loss when the server closes the connection or the
// network drops it; the pinging thread sends rfbPing once a second and reports the loss when the
// server has been silent for more than 50 seconds. One send operation per client-to-server
// message; every send runs under the one send lock, so messages never interleave on the socket.
//
// A server that offers the negotiated extension (docs/protocol.md) is answered with the extended
// version text, and the connection then frames and sends the extension's messages too; with any
// other server it speaks the base protocol only.
//
// Threads: the caller's connect thread runs initialize(); the reading and pinging threads; the UI
// thread sends, pauses and resumes pings, and closes. closeConnection() may come at any moment, even
// while initialize() is still connecting: initialize() then stops at its next step and starts no
// thread. The destructor closes and joins too.
class ServerConnection {
public:
    static constexpr int kDefaultPort = 5002;
    static constexpr const char* kLocalHost = "127.0.0.1";
    // The loss is reported once the server's last ping is more than this many seconds old.
    static constexpr time_t kServerSilenceLimit = 50;

    // Values of getState().
    static constexpr int kStateConnecting = 0;
    static constexpr int kStateHandshaken = 3;
    static constexpr int kStateLost = 4;

    // `remoteHost` on `port` is tried first (an empty name cannot be resolved, so the local server
    // is used at once), then 127.0.0.1 on `localPort` (-1: on `port` too). Without `localFallback`
    // only `remoteHost` is tried: a reconnect goes back to the server that holds the seat, not to
    // another one.
    explicit ServerConnection(std::string remoteHost = "", int port = kDefaultPort, bool localFallback = true,
                              int localPort = -1);
    ~ServerConnection();
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    // Connects, handshakes and starts both threads; blocking. On failure the state is 4 and the
    // handler for rfbSocketDisconnected, if one is registered, has been told.
    void initialize();
    // Sets or replaces the handler for `type`; a null handler removes it. Not owned.
    void registerForOnServerResponse(MsgType type, ServerResponseHandler* handler);

    // rfbClientIdentity: the 8-byte header (length 40) and the encoded record, in one hold of the
    // send lock.
    void RequestClientInfo(RfbClientInfo* info);
    void requestRoomList();
    void requestJoinRoom(int roomId, int mode);
    void sendMoveCardMsg(int cardId, int fromHandId, int toHandId, bool faceUpForAll, bool faceUpForOwner);
    void sendOkMsg();
    void sendChatMsg(const RfbChatMsgClass& line);
    // The extension's requests; false, and nothing sent, on a connection without it.
    bool sendReclaimSeat(const RfbSeatToken& token);
    bool sendCutAtPlace(int place);
    // Whether the handshake turned the extension on.
    bool hasExtension() const { return m_extension; }

    // While paused no ping is sent and the server's silence is not watched.
    void pausePingThread();
    void resumePingThread();

    // Closes the socket and returns once both threads have ended. It waits for those threads, so
    // a handler, which runs on one of them, uses dropConnection instead.
    void closeConnection();
    // Closes the socket without waiting for the threads, so it may be called from a handler on the
    // reading thread; the reading loop then ends at once and the pinging thread at its next pass.
    // The caller reports the loss itself; the reading loop does not report it again.
    void dropConnection();
    // State 4, then the handler for rfbSocketDisconnected, if any, with (10, null, 0).
    void socketGotDisconnected();

    int getState() const { return state; }
    bool isPingEnabled() const { return pingEnabled; }
    time_t getLastPingTime() const { return lastPingTime; }
    // The socket descriptor, or -1 before a transport exists.
    int getSocket();
    // Whether the reading and pinging threads were started (and not yet joined by closeConnection).
    bool threadsStarted();
    // Whether the connection was made to 127.0.0.1 after the remote server could not be reached.
    bool usedLocalFallback() const { return m_usedLocalFallback; }
    // The host the connection was made to: the remote host, or 127.0.0.1 after the fallback.
    std::string connectedHost() const { return m_usedLocalFallback ? kLocalHost : m_remoteHost; }
    int connectedPort() const { return m_usedLocalFallback ? m_localPort : m_port; }

    // The pause between two passes of the pinging thread, one second by default; tests shorten it.
    // Process-wide.
    static void setPingInterval(std::chrono::milliseconds interval);

private:
    void readLoop();
    void sendPingLoop();
    // State 3, pings on, and the two threads, unless a close came first.
    void startThreads();
    bool startThread(std::thread& handle, void (ServerConnection::*loop)());
    // Sends under the send lock; a count that is not positive reports the loss.
    void send(const char* bytes, int length);
    // The same, for a caller that already holds the send lock.
    void sendLocked(const char* bytes, int length);
    // A fresh, created transport, unless a close was requested; null then.
    SocketClient* newTransport();
    // Reads the server's 12 version bytes, then sends ours (the extended text when the server
    // offered it); false when either fails.
    bool handshake();
    ServerResponseHandler* handlerFor(MsgType type);

    // Whether the reading loop's end is a loss to report: not when this side closed.
    bool closedHere();
    // socketGotDisconnected, unless this side closed or dropped the connection itself.
    void reportLoss();

    const std::string m_remoteHost;
    const int m_port;
    const bool m_localFallback;
    const int m_localPort;
    std::atomic<bool> m_usedLocalFallback{false};

    std::atomic<bool> pingEnabled{false};
    std::thread readThreadHandle;
    std::thread pingThreadHandle;
    std::mutex sendLock;
    std::atomic<time_t> lastPingTime{0};
    std::unique_ptr<SocketClient> transport;
    std::atomic<int> state{kStateConnecting};
    std::atomic<bool> m_extension{false};

    std::mutex m_handlersLock;
    std::map<MsgType, ServerResponseHandler*> handlers;

    // Guards `transport` while initialize() may replace it, the two thread handles,
    // m_closeRequested and m_dropped, so that a close racing with initialize() is seen by it.
    std::mutex m_lifecycleLock;
    bool m_closeRequested = false;
    bool m_dropped = false;
    // Wakes the pinging thread's pause early when the connection closes.
    std::mutex m_pauseLock;
    std::condition_variable m_pauseWake;

    // The receive buffer of the reading loop, rfbMaxMessageSize bytes.
    std::vector<char> m_receiveBuffer;
};
