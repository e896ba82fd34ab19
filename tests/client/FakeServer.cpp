/*
 * Plays the server end of a client's connection over loopback TCP and builds the messages such a
 * server sends. The client runs on the same thread, so waits poll in short steps and run one frame
 * between polls; a plain blocking wait would stall the client it waits for. accept yields the
 * descriptor that sending and reading use, and handshake then settles whether readMessage frames
 * extension messages. The builders at the end need no connection: they return whole byte buffers,
 * ready for send.
 */
#include "client/FakeServer.h"

#include "net/MessageFraming.h"
#include "net/MsgType.h"
#include "net/RFBClientListClass.h"
#include "net/RfbChatMsgClass.h"
#include "net/RfbClientInfo.h"
#include "net/RfbExtensionMessages.h"
#include "net/RfbProtocol.h"
#include "util/WireBytes.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdio>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace clienttest {

namespace {

// Function statics: the default frame is set while other files' statics are made.
std::function<void()>& frameSet()
{
    static std::function<void()> frame;
    return frame;
}

std::function<void()>& defaultFrame()
{
    static std::function<void()> frame;
    return frame;
}

} // namespace

void setDefaultFrame(std::function<void()> frame)
{
    defaultFrame() = std::move(frame);
}

// The member is initialised before the body runs, so the old frame is saved before the new one
// replaces it. Scopes have to end in reverse order: with A set and then B, ending B puts A back.
FrameLoop::FrameLoop(std::function<void()> frame) : m_before(std::move(frameSet()))
{
    frameSet() = std::move(frame);
}

FrameLoop::~FrameLoop()
{
    frameSet() = std::move(m_before);
}

// A frame set by a FrameLoop replaces the default one, they never both run. With neither set this
// does nothing, so waits also work without a client to move on.
void runFrame()
{
    if (frameSet()) {
        frameSet()();
    } else if (defaultFrame()) {
        defaultFrame()();
    }
}

// The condition is tested after a frame and before the deadline, so it gets at least one try even
// with a limit of zero. The limit is looked at only between rounds and does not interrupt a slow
// frame.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        runFrame();
        if (condition()) {
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

namespace {

// Whether `fd` has something to read (or its end) within `limit`, running the frame loop meanwhile.
bool readable(int fd, std::chrono::milliseconds limit)
{
    // poll ignores a negative descriptor and would just use up the whole limit, so a closed one
    // fails at once.
    if (fd < 0) {
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        runFrame();
        pollfd p{fd, POLLIN, 0};
        // The 1 ms time-out paces the loop in place of a sleep. poll also reports hang-ups and
        // errors unasked, so true may mean the end of the stream; the recv that follows tells them
        // apart.
        if (::poll(&p, 1, 1) == 1) {
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
    }
}

// The caller owns the descriptor, also after a failed bind, and `port` is written only on success.
int boundSocket(int* port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ADD_FAILURE() << "cannot bind a loopback port";
        return fd;
    }
    // Port 0 let the system choose, so the real number has to be read back from the socket.
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    *port = ntohs(addr.sin_port);
    return fd;
}

} // namespace

FakeServer::FakeServer()
{
    // Once listen has run, the system completes a client's connect by itself, so a client can be
    // connected before accept is called.
    m_listenFd = boundSocket(&m_port);
    ::listen(m_listenFd, 5);
}

FakeServer::~FakeServer()
{
    closeClient();
    stopListening();
}

// A listening socket turns readable when a connection is queued. The connection stays queued, so
// accept can still take it.
bool FakeServer::hasPendingConnection(std::chrono::milliseconds limit)
{
    return readable(m_listenFd, limit);
}

bool FakeServer::accept(std::chrono::milliseconds limit)
{
    if (!hasPendingConnection(limit)) {
        return false;
    }
    m_clientFd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    // The receive time-out belongs to one socket, so a limit chosen before the client came is
    // applied to the new descriptor here.
    setReadTimeout(m_readTimeout);
    return m_clientFd >= 0;
}

// The stored limit bounds the polls in read and seesClose, the socket option bounds recv itself.
void FakeServer::setReadTimeout(std::chrono::milliseconds limit)
{
    m_readTimeout = limit;
    if (m_clientFd >= 0) {
        timeval tv{};
        // For example 1500 ms becomes 1 s and 500000 microseconds.
        tv.tv_sec = static_cast<time_t>(limit.count() / 1000);
        tv.tv_usec = static_cast<suseconds_t>((limit.count() % 1000) * 1000);
        ::setsockopt(m_clientFd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
}

std::string FakeServer::handshake(const std::string& version)
{
    std::string own = version.empty() ? RfbProtocol::versionMessage() : version;
    send(Bytes(own.begin(), own.end()));
    Bytes got = read(sz_rfbProtocolVersionMsg);
    // The size is checked first, so a reply that was cut short is never parsed as a version and
    // leaves the extension off.
    m_extension = got.size() == static_cast<std::size_t>(sz_rfbProtocolVersionMsg) &&
                  RfbProtocol::versionOf(got.data()) == ProtocolVersion::Extended;
    return std::string(got.begin(), got.end());
}

// The system may take fewer bytes than offered, hence the loop. MSG_NOSIGNAL turns writing to a
// closed client into an error return instead of a signal that would end the test process; the
// remaining bytes are then dropped without a report.
void FakeServer::send(const Bytes& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::send(m_clientFd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) {
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

// The time-out starts anew for each chunk. If 12 bytes are wanted and 5 come before the client
// goes quiet, those 5 are returned.
Bytes FakeServer::read(int n)
{
    Bytes out(static_cast<std::size_t>(n));
    int have = 0;
    while (have < n) {
        if (!readable(m_clientFd, m_readTimeout)) {
            break;
        }
        ssize_t got = ::recv(m_clientFd, out.data() + have, static_cast<std::size_t>(n - have), 0);
        if (got <= 0) {
            break;
        }
        have += static_cast<int>(got);
    }
    out.resize(static_cast<std::size_t>(have));
    return out;
}

// Starts from the type byte and lets the framing say how many more bytes it needs, until it calls
// the message complete. Bytes it has not asked for stay in the socket for the next call.
Bytes FakeServer::readMessage()
{
    Bytes message = read(1);
    while (!message.empty()) {
        FrameStep step =
            MessageFraming::next(FrameReceiver::Server, message.data(), static_cast<int>(message.size()), m_extension);
        if (step.action == FrameStep::Complete) {
            message.resize(static_cast<std::size_t>(step.count));
            return message;
        }
        if (step.action != FrameStep::ReadMore) {
            ADD_FAILURE() << "the client sent a message the server cannot frame, type "
                          << static_cast<int>(static_cast<unsigned char>(message[0]));
            return {};
        }
        Bytes more = read(step.count);
        if (static_cast<int>(more.size()) != step.count) {
            // A message that breaks off is dropped whole, so callers never see part of one.
            return {};
        }
        message.insert(message.end(), more.begin(), more.end());
    }
    return message;
}

Bytes FakeServer::readMessageSkippingPings()
{
    for (;;) {
        Bytes m = readMessage();
        // The cast makes both sides a char, so a type above 127 would still match where char is
        // signed. An empty message ends the loop as well.
        if (m.empty() || m[0] != static_cast<char>(rfbPing)) {
            return m;
        }
    }
}

// Throws away whatever arrives before the end, not only pings, so messages a test still wants must
// be read first.
bool FakeServer::seesClose()
{
    for (;;) {
        if (!readable(m_clientFd, m_readTimeout)) {
            return false;
        }
        char b;
        ssize_t got = ::recv(m_clientFd, &b, 1, 0);
        if (got == 0) {
            return true;
        }
        if (got < 0) {
            // Time-out, or a reset, which also means the client let go.
            return errno == ECONNRESET;
        }
    }
}

void FakeServer::closeClient()
{
    if (m_clientFd >= 0) {
        ::close(m_clientFd);
        // Forgetting the number keeps a second call, such as the destructor's, from closing a
        // descriptor the system has since given to something else.
        m_clientFd = -1;
    }
}

// An accepted connection has its own descriptor and stays open.
void FakeServer::stopListening()
{
    if (m_listenFd >= 0) {
        ::close(m_listenFd);
        m_listenFd = -1;
    }
}

Bytes ping()
{
    Bytes m(sz_rfbPingMsg, 0);
    m[0] = static_cast<char>(rfbPing);
    return m;
}

namespace {

// A record made without the announcing constructor, so nothing is written to standard output
// while a test captures it.
RfbClientInfo quietRecord(int clientId, const std::string& name, const char* fbid, int picture)
{
    RfbClientInfo info;
    info.clientId = clientId;
    // snprintf cuts a long name to the field and still ends it with a zero.
    std::snprintf(info.name, sizeof info.name, "%s", name.c_str());
    std::snprintf(info.fbid, sizeof info.fbid, "%s", fbid);
    info.profilePicId = static_cast<unsigned char>(picture);
    return info;
}

} // namespace

Bytes identityMessage(int clientId, const std::string& name, int picture)
{
    RfbClientInfo info = quietRecord(clientId, name, "fbid", picture);
    Bytes m(sz_rfbClientIdentityHeader + sz_rfbClientID, 0);
    m[0] = static_cast<char>(rfbClientIdentity);
    // The length counts the record alone, without the header.
    WireBytes::putInt32(&m[rfbPayloadLengthOffset], sz_rfbClientID);
    info.getInBuff(&m[sz_rfbClientIdentityHeader], sz_rfbClientID);
    return m;
}

Bytes identityWithLength(int length)
{
    Bytes m(static_cast<std::size_t>(sz_rfbClientIdentityHeader + length), 0);
    m[0] = static_cast<char>(rfbClientIdentity);
    WireBytes::putInt32(&m[rfbPayloadLengthOffset], length);
    return m;
}

Bytes chatMessage(const std::string& text, int word1, int word2)
{
    RfbChatMsgClass line;
    line.text = text;
    line.word1 = word1;
    line.word2 = word2;
    // The buffer starts at the largest message size and is cut to the count the writer returns.
    Bytes m(static_cast<std::size_t>(rfbMaxMessageSize));
    int n = line.getInBuff(m.data(), rfbMaxMessageSize);
    m.resize(static_cast<std::size_t>(n));
    return m;
}

Bytes seatTokenMessage(const RfbSeatToken& token)
{
    Bytes m(sz_rfbSeatTokenMsg);
    RfbExtensionMessages::writeSeatToken(m.data(), token);
    return m;
}

Bytes reclaimResultMessage(RfbReclaimResult result)
{
    Bytes m(sz_rfbReclaimResultMsg);
    RfbExtensionMessages::writeReclaimResult(m.data(), result);
    return m;
}

Bytes chatFromMessage(const RfbChatFrom& line)
{
    Bytes m(static_cast<std::size_t>(rfbMaxMessageSize));
    int n = RfbExtensionMessages::writeChatFrom(m.data(), rfbMaxMessageSize, line);
    m.resize(static_cast<std::size_t>(n));
    return m;
}

Bytes turnLimitMessage(const std::vector<RfbTurnLimitEntry>& entries)
{
    Bytes m(static_cast<std::size_t>(rfbMaxMessageSize));
    int n = RfbExtensionMessages::writeTurnLimit(m.data(), rfbMaxMessageSize, entries);
    m.resize(static_cast<std::size_t>(n));
    return m;
}

// With 3 rooms the length field holds three entries' size, and the entries begin with the numbers
// 1, 2 and 3; their other bytes stay zero.
Bytes roomListMessage(int rooms)
{
    Bytes m(static_cast<std::size_t>(sz_rfbRoomListHeader + sz_rfbRoomEntry * rooms), 0);
    m[0] = static_cast<char>(rfbRoomList);
    WireBytes::putInt32(&m[rfbPayloadLengthOffset], sz_rfbRoomEntry * rooms);
    WireBytes::putInt32(&m[8], rooms);
    for (int i = 0; i < rooms; ++i) {
        WireBytes::putInt32(&m[static_cast<std::size_t>(sz_rfbRoomListHeader + sz_rfbRoomEntry * i)], i + 1);
    }
    return m;
}

// Ids count up from 100 in the order given: "Bob", "Ann" become 100 and 101.
Bytes clientListMessage(const std::vector<std::string>& names)
{
    RFBClientListClass list;
    int id = 100;
    for (const std::string& name : names) {
        list.addClient(quietRecord(id++, name, "", 0));
    }
    Bytes m(static_cast<std::size_t>(rfbMaxMessageSize));
    int n = list.getInBuff(m.data(), rfbMaxMessageSize);
    m.resize(static_cast<std::size_t>(n));
    return m;
}

// The announced and the real payload size are independent, so a test can make them disagree: a
// header of 8, a length of 100 and a payload of 10 give 18 bytes that announce 100.
Bytes withLength(int type, int headerSize, int payloadLength, int payload)
{
    Bytes m(static_cast<std::size_t>(headerSize + payload), 'q');
    // The whole buffer was filled with 'q', so the header is cleared before its fields are
    // written.
    std::fill(m.begin(), m.begin() + headerSize, 0);
    m[0] = static_cast<char>(type);
    WireBytes::putInt32(&m[rfbPayloadLengthOffset], payloadLength);
    return m;
}

} // namespace clienttest
