/*
 * Moves bytes between a ByteStream and the server's input and output buffers. The wake callback
 * raises m_woken and takeWake lowers it; receive raises it again when it stops before the stream
 * reported it had no more, so the next poll comes back for the rest.
 */
#include "server/StreamLink.h"

#include <algorithm>

namespace {

constexpr int kMaxPieces = 16;

} // namespace

StreamLink::StreamLink(std::shared_ptr<ByteStream> stream, std::function<void()> nudge)
    : m_stream(std::move(stream)), m_woken(std::make_shared<std::atomic<bool>>(true))
{
    m_stream->setWake([woken = m_woken, nudge = std::move(nudge)] {
        woken->store(true);
        if (nudge) {
            nudge();
        }
    });
}

StreamLink::~StreamLink()
{
    // The wake is taken off first, so closing from this end has no nudge to call.
    m_stream->setWake({});
    m_stream->close();
}

IoResult StreamLink::receive(std::string& input, std::size_t room, std::span<char> scratch)
{
    bool any = false;
    while (room > 0) {
        // With room 10 and a scratch of 4, full reads take 4, 4 and 2 bytes.
        std::size_t got = 0;
        const IoResult result = m_stream->read(scratch.data(), std::min(room, scratch.size()), got);
        if (result != IoResult::Done) {
            // What arrived before the end is handled first; the end is seen at the next look.
            if (any && result == IoResult::Disconnected) {
                m_woken->store(true);
            }
            return any ? IoResult::Done : result;
        }
        input.append(scratch.data(), got);
        room -= got;
        any = true;
    }
    // Left in the stream until there is room: looked at again then.
    m_woken->store(true);
    return IoResult::Done;
}

IoResult StreamLink::send(OutputQueue& output, std::size_t& sent)
{
    sent = 0;
    while (!output.empty()) {
        const char* data[kMaxPieces];
        std::size_t lengths[kMaxPieces];
        const int pieces = output.peek(data, lengths, kMaxPieces);
        for (int i = 0; i < pieces; ++i) {
            // A piece is consumed only once written, so a failed write leaves it queued and
            // uncounted in sent.
            if (m_stream->write(data[i], lengths[i]) != IoResult::Done) {
                return IoResult::Disconnected;
            }
            output.consume(lengths[i]);
            sent += lengths[i];
        }
    }
    return IoResult::Done;
}
