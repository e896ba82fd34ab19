// Runs the stream framing over an arbitrary byte stream, as the server reads a client
// (unknown type or bad length ends the connection) and as the client reads the server (an unknown
// type byte is skipped). No message may exceed the receive buffer, and every message handed on
// must be exactly as long as its header says.
#include "net/MemoryByteSource.h"
#include "net/MessageReader.h"
#include "net/RfbProtocol.h"
#include "net/SendException.h"
#include "util/WireBytes.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void checkMessage(const FrameCut& r, const std::vector<char>& buffer)
{
    if (r.length > rfbMaxMessageSize || r.frame == nullptr || r.length < r.frame->headerSize) {
        std::abort();
    }
    int expected = r.frame->headerSize;
    if (r.frame->hasPayload) {
        expected += WireBytes::getInt32(buffer.data() + rfbPayloadLengthOffset);
    }
    if (expected != r.length) {
        std::abort();
    }
}

void readAs(FrameReceiver receiver, const char* data, std::size_t size)
{
    MemoryByteSource source(data, size);
    // Exactly the receive buffer, so a write past it is an AddressSanitizer report.
    std::vector<char> buffer(rfbMaxMessageSize);
    try {
        for (;;) {
            FrameCut r = MessageReader::readOne(receiver, source, buffer.data());
            if (r.kind == FrameCut::Incomplete) {
                std::abort();
            }
            if (r.kind == FrameCut::Message) {
                checkMessage(r, buffer);
            } else if (r.kind == FrameCut::Dropped) {
                if (r.frame->type != rfbChat || r.length <= 16 + rfbMaxChatPayload) {
                    std::abort();
                }
            } else if (receiver == FrameReceiver::Server || r.kind == FrameCut::BadLength) {
                return;
            }
        }
    } catch (const SendException&) {
        if (source.remaining() != 0) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    readAs(FrameReceiver::Server, bytes, size);
    readAs(FrameReceiver::Client, bytes, size);
    return 0;
}
