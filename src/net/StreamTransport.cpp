/*
 * Carries a connection over an in-process byte stream that is polled, not woken. Queued bytes
 * gather in m_out until poll writes them, and the same poll then reads what has arrived. Closing
 * drops the stream, after which poll answers Disconnected and open answers Error.
 */
#include "net/StreamTransport.h"

#include <utility>

namespace {

// What one poll reads at most, so a flood cannot hold up a frame.
constexpr std::size_t kMostReadPerPoll = 64 * 1024;

} // namespace

StreamTransport::StreamTransport(std::shared_ptr<ByteStream> stream) : m_stream(std::move(stream))
{
    if (m_stream) {
        // Polled once a frame: nothing needs waking.
        m_stream->setWake({});
    }
}

StreamTransport::~StreamTransport()
{
    close();
}

IoResult StreamTransport::open()
{
    return m_stream ? IoResult::Done : IoResult::Error;
}

void StreamTransport::queue(const char* bytes, std::size_t length)
{
    m_out.insert(m_out.end(), bytes, bytes + length);
}

IoResult StreamTransport::poll(std::vector<char>& received)
{
    if (!m_stream) {
        return IoResult::Disconnected;
    }
    bool moved = false;
    if (!m_out.empty()) {
        // Any result but Done ends the connection, so m_out is cleared only after a complete
        // write.
        if (m_stream->write(m_out.data(), m_out.size()) != IoResult::Done) {
            return IoResult::Disconnected;
        }
        m_out.clear();
        moved = true;
    }
    char chunk[8192];
    std::size_t readNow = 0;
    // The limit is tested before each read, so the last chunk may pass it: with 65535 bytes read,
    // up to 8192 more still come in.
    while (readNow < kMostReadPerPoll) {
        std::size_t got = 0;
        const IoResult r = m_stream->read(chunk, sizeof chunk, got);
        if (r == IoResult::Done) {
            received.insert(received.end(), chunk, chunk + got);
            readNow += got;
            moved = true;
            continue;
        }
        if (r == IoResult::Disconnected) {
            return IoResult::Disconnected;
        }
        break;
    }
    return moved ? IoResult::Done : IoResult::NotReady;
}

void StreamTransport::close()
{
    if (m_stream) {
        m_stream->close();
        m_stream.reset();
    }
}
