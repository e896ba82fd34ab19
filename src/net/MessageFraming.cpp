/*
 * Finds where a message ends from its type byte, its table row and, for rows with a payload, the
 * 32-bit length in the header. next() tells a stream reader how many more bytes to fetch, while
 * cut() judges a buffer that may already hold several messages. Neither keeps state between calls,
 * and both apply the same limits.
 */
#include "net/MessageFraming.h"

#include "net/MessageCodec.h"
#include "net/RfbProtocol.h"
#include "util/WireBytes.h"

const MessageFrame* MessageFraming::frameFor(int type)
{
    return MessageCodec::row(type);
}

const MessageFrame* MessageFraming::frameFor(FrameReceiver receiver, int type, bool extension)
{
    const MessageFrame* f = frameFor(type);
    if (f == nullptr || (f->extension && !extension)) {
        return nullptr;
    }
    bool allowed = receiver == FrameReceiver::Server ? f->toServer : f->toClient;
    return allowed ? f : nullptr;
}

FrameStep MessageFraming::next(FrameReceiver receiver, const char* bytes, int have, bool extension)
{
    const MessageFrame* f = frameFor(receiver, static_cast<unsigned char>(bytes[0]), extension);
    if (f == nullptr) {
        return {FrameStep::UnknownType, 1};
    }
    if (have < f->headerSize) {
        return {FrameStep::ReadMore, f->headerSize - have};
    }
    if (!f->hasPayload) {
        return {FrameStep::Complete, f->headerSize};
    }
    int payload = WireBytes::getInt32(bytes + rfbPayloadLengthOffset);
    // Subtracting the header from the limit, instead of adding it to the payload, keeps a huge
    // length from overflowing int.
    if (payload < 0 || payload > rfbMaxMessageSize - f->headerSize) {
        return {FrameStep::BadLength, 0};
    }
    int total = f->headerSize + payload;
    // Tested before completeness, so the reader learns early that the message is unwanted: with an
    // 8-byte header held and 500 payload bytes over the limit, count is 500.
    if (payload > f->maxPayload) {
        return {FrameStep::Discard, have < total ? total - have : 0};
    }
    if (have < total) {
        return {FrameStep::ReadMore, total - have};
    }
    return {FrameStep::Complete, total};
}

FrameCut MessageFraming::cut(FrameReceiver receiver, const char* bytes, std::size_t available, bool extension)
{
    const MessageFrame* f = frameFor(receiver, static_cast<unsigned char>(bytes[0]), extension);
    if (f == nullptr) {
        return {FrameCut::UnknownType, 1, nullptr};
    }
    if (available < static_cast<std::size_t>(f->headerSize)) {
        return {FrameCut::Incomplete, 0, f};
    }
    if (!f->hasPayload) {
        return {FrameCut::Message, f->headerSize, f};
    }
    const int payload = WireBytes::getInt32(bytes + rfbPayloadLengthOffset);
    if (payload < 0 || payload > rfbMaxMessageSize - f->headerSize) {
        return {FrameCut::BadLength, f->headerSize, f};
    }
    const int total = f->headerSize + payload;
    // Unlike in next(), an oversized message stays Incomplete until it is all held, since Dropped
    // tells the caller to consume total bytes.
    if (available < static_cast<std::size_t>(total)) {
        return {FrameCut::Incomplete, 0, f};
    }
    return {payload > f->maxPayload ? FrameCut::Dropped : FrameCut::Message, total, f};
}
