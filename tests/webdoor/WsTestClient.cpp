/*
 * A blocking WebSocket and HTTP client on a plain socket, which also sends frames no proper client
 * would, such as unmasked ones or ones with reserved bits. A test connects, upgrades, and then
 * exchanges frames; sending loops until all bytes are out, and reading waits with poll up to a
 * deadline. Exact reads drain m_pending before they turn to the socket, and m_ended records that
 * they met the end of the connection. The free functions build requests, run a whole crowd of
 * clients and take answers apart as text.
 */
#include "WsTestClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>

namespace {

// poll also wakes for a closed or broken connection, so true means that recv will not block, not
// that there is data.
bool waitReadable(int fd, int timeoutMs)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) > 0;
}

std::string lowered(std::string text)
{
    // The unsigned parameter keeps bytes from 0x80 up from turning negative, which tolower does
    // not accept.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

} // namespace

WsTestClient::~WsTestClient()
{
    close();
}

void WsTestClient::close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        // Marks the socket as gone, so that the destructor can follow an explicit close without
        // closing the descriptor twice.
        m_fd = -1;
    }
}

bool WsTestClient::connect(int port, int receiveBuffer)
{
    close();
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0) {
        return false;
    }
    // The size has to be set before connecting, because TCP settles its window scaling in the
    // handshake.
    if (receiveBuffer > 0) {
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    }
    // Small frames go out at once instead of waiting to be joined with later ones.
    const int one = 1;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

int WsTestClient::upgrade(int port, const std::string& path, const std::string& origin)
{
    if (!sendRaw(upgradeRequest(port, path, origin))) {
        return -1;
    }
    // Reads no further than the blank line, so frames sent right after the upgrade are left for
    // readFrame. Gives -1 if no proper status line came.
    return statusOf(readHead());
}

bool WsTestClient::sendRaw(std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL makes a closed
        // connection an error result; otherwise SIGPIPE would end the test process.
        const ssize_t n = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool WsTestClient::sendFrame(int opcode, std::string_view payload, bool fin, bool masked, int rsv)
{
    std::string frame;
    // The fin bit, three reserved bits and the opcode share one byte: a final binary frame, opcode
    // 2, with rsv 4 gives 0x80 | 0x40 | 0x02 = 0xC2. Nothing is checked, so invalid combinations
    // go out as asked.
    frame += static_cast<char>((fin ? 0x80 : 0) | ((rsv & 7) << 4) | (opcode & 0x0f));
    const char maskBit = masked ? static_cast<char>(0x80) : 0;
    // Lengths up to 125 fit into the second byte. 126 announces two more bytes and 127 eight, high
    // byte first: 9000 is sent as 126, 0x23, 0x28.
    if (payload.size() < 126) {
        frame += static_cast<char>(maskBit | static_cast<char>(payload.size()));
    } else if (payload.size() <= 0xffff) {
        frame += static_cast<char>(maskBit | 126);
        frame += static_cast<char>(payload.size() >> 8);
        frame += static_cast<char>(payload.size() & 0xff);
    } else {
        frame += static_cast<char>(maskBit | 127);
        for (int shift = 56; shift >= 0; shift -= 8) {
            frame += static_cast<char>((payload.size() >> shift) & 0xff);
        }
    }
    const char key[4] = {0x12, 0x34, 0x56, 0x78};
    if (masked) {
        frame.append(key, 4);
    }
    // Masking XORs each byte with the key byte at its position modulo 4, and the same step undoes
    // it. A leading 'o', 0x6f, goes out as 0x6f ^ 0x12 = 0x7d.
    for (std::size_t i = 0; i < payload.size(); ++i) {
        frame += masked ? static_cast<char>(payload[i] ^ key[i % 4]) : payload[i];
    }
    return sendRaw(frame);
}

// Fills the whole length or returns false. Bytes taken before a failure are not put back, so a
// frame that timed out halfway cannot be read again.
bool WsTestClient::readExact(char* out, std::size_t length, int timeoutMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t done = 0;
    while (done < length) {
        if (!m_pending.empty()) {
            const std::size_t take = std::min(length - done, m_pending.size());
            std::memcpy(out + done, m_pending.data(), take);
            m_pending.erase(0, take);
            done += take;
            continue;
        }
        // The time left is worked out anew in each round, so data that trickles in does not extend
        // the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !waitReadable(m_fd, static_cast<int>(left.count()))) {
            return false;
        }
        const ssize_t n = ::recv(m_fd, out + done, length - done, 0);
        if (n <= 0) {
            // An orderly close gives 0 and a reset a negative value, and both count as the end. A
            // timeout leaves the flag alone, which lets closedByServer tell the two apart.
            m_ended = true;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Gives nothing on a timeout as well as at the end of the connection. The time limit applies to
// each of up to three reads, so a call may take three times as long. The payload is taken as it
// is, since a server does not mask its frames.
std::optional<WsTestClient::Frame> WsTestClient::readFrame(int timeoutMs)
{
    unsigned char head[2];
    if (!readExact(reinterpret_cast<char*>(head), 2, timeoutMs)) {
        return std::nullopt;
    }
    Frame frame;
    frame.fin = (head[0] & 0x80) != 0;
    frame.opcode = head[0] & 0x0f;
    std::size_t length = head[1] & 0x7f;
    if (length >= 126) {
        unsigned char extended[8];
        const std::size_t count = length == 126 ? 2 : 8;
        if (!readExact(reinterpret_cast<char*>(extended), count, timeoutMs)) {
            return std::nullopt;
        }
        // The length is built high byte first: 0x03, 0xe8 becomes 3 * 256 + 232 = 1000.
        length = 0;
        for (std::size_t i = 0; i < count; ++i) {
            length = (length << 8) | extended[i];
        }
    }
    frame.payload.resize(length);
    if (length > 0 && !readExact(frame.payload.data(), length, timeoutMs)) {
        return std::nullopt;
    }
    return frame;
}

int WsTestClient::readCloseCode(int timeoutMs)
{
    while (std::optional<Frame> frame = readFrame(timeoutMs)) {
        if (frame->opcode == kClose) {
            if (frame->payload.size() < 2) {
                // 1005 is the protocol's value for a close frame that carries no code.
                return 1005;
            }
            // The casts matter: a byte such as 0xe8 may be negative as a char and would then spoil
            // the upper bits.
            return (static_cast<unsigned char>(frame->payload[0]) << 8) | static_cast<unsigned char>(frame->payload[1]);
        }
    }
    return -1;
}

// Discards what still arrives until the connection ends. Only an end within the one deadline
// counts, however much data comes before it.
bool WsTestClient::endedByServer(int timeoutMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[4096];
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !waitReadable(m_fd, static_cast<int>(left.count()))) {
            return false;
        }
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            return true;
        }
    }
}

bool WsTestClient::closedByServer(int timeoutMs)
{
    while (std::optional<Frame> frame = readFrame(timeoutMs)) {
        if (frame->opcode == kClose) {
            // Sends the payload back as the client's half of the closing handshake, then waits for
            // the server to drop the connection.
            sendFrame(kClose, frame->payload);
            return endedByServer(timeoutMs);
        }
    }
    // No close frame came: a connection that was simply cut still counts as closed, a timeout does
    // not.
    return m_ended;
}

std::string WsTestClient::readHead(int timeoutMs)
{
    std::string head;
    char c = 0;
    while (head.size() < 65536 && head.find("\r\n\r\n") == std::string::npos) {
        // Reads single bytes so that nothing behind the blank line is consumed. On a timeout or an
        // end, the part read so far is returned.
        if (!readExact(&c, 1, timeoutMs)) {
            break;
        }
        head += c;
    }
    return head;
}

std::string WsTestClient::readAll(int timeoutMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Bytes held back earlier come first, to keep the order of arrival.
    std::string all = m_pending;
    m_pending.clear();
    char buffer[65536];
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !waitReadable(m_fd, static_cast<int>(left.count()))) {
            break;
        }
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            break;
        }
        all.append(buffer, static_cast<std::size_t>(n));
    }
    return all;
}

std::string upgradeRequest(int port, const std::string& path, const std::string& origin)
{
    const std::string host = "127.0.0.1:" + std::to_string(port);
    std::string request = "GET " + path + " HTTP/1.1\r\nHost: " + host +
                          "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                          "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n";
    // "use-own" stands for the origin of a page served by the door itself, and an empty origin
    // sends no such header.
    if (origin == "use-own") {
        request += "Origin: http://" + host + "\r\n";
    } else if (!origin.empty()) {
        request += "Origin: " + origin + "\r\n";
    }
    return request + "\r\n";
}

std::vector<std::unique_ptr<WsTestClient>> upgradeCrowd(int port, int count)
{
    const std::string request = upgradeRequest(port);
    std::vector<std::unique_ptr<WsTestClient>> crowd;
    for (int i = 0; i < count; ++i) {
        auto client = std::make_unique<WsTestClient>();
        if (!client->connect(port)) {
            break;
        }
        // No answer is read here, so the requests pile up at the door together. A failed send is
        // left for tallyCrowd to find.
        client->sendRaw(request);
        crowd.push_back(std::move(client));
    }
    return crowd;
}

CrowdTally tallyCrowd(std::vector<std::unique_ptr<WsTestClient>>& crowd, int timeoutMs)
{
    CrowdTally tally;
    for (auto& client : crowd) {
        // A refused client may get another status or no answer at all, so what counts is that its
        // connection ends.
        if (statusOf(client->readHead(timeoutMs)) == 101) {
            ++tally.upgraded;
        } else if (client->endedByServer(timeoutMs)) {
            ++tally.refused;
        }
    }
    return tally;
}

std::string httpExchange(int port, const std::string& request)
{
    WsTestClient client;
    if (!client.connect(port) || !client.sendRaw(request)) {
        return {};
    }
    // Returns when the server closes the connection or the time limit of readAll runs out, with
    // whatever has arrived by then.
    return client.readAll();
}

int statusOf(const std::string& answer)
{
    // The prefix takes 9 characters and the status 3, so a usable line has at least 12: "HTTP/1.1
    // 404" gives 404.
    if (answer.compare(0, 9, "HTTP/1.1 ") != 0 || answer.size() < 12) {
        return -1;
    }
    return std::atoi(answer.substr(9, 3).c_str());
}

std::string headerOf(const std::string& answer, const std::string& name)
{
    const std::string head = lowered(answer.substr(0, answer.find("\r\n\r\n")));
    // The line break in front keeps a name from matching the tail of a longer one, as "Length"
    // would in "Content-Length".
    const std::string key = "\r\n" + lowered(name) + ":";
    const std::size_t at = head.find(key);
    if (at == std::string::npos) {
        return {};
    }
    // Lowering the case keeps every position, so the value is cut from the original answer with
    // its own case.
    const std::size_t start = answer.find_first_not_of(' ', at + key.size());
    return answer.substr(start, answer.find("\r\n", start) - start);
}

std::string bodyOf(const std::string& answer)
{
    const std::size_t end = answer.find("\r\n\r\n");
    // Skips the four characters of the blank line. An answer without one has no body.
    return end == std::string::npos ? std::string() : answer.substr(end + 4);
}
