#pragma once

#include "net/MessageFraming.h"
#include "net/RfbMessage.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>

// The one codec of the protocol. The server, the client connection and the load generator all
// encode and decode through it; the table it keeps (one row per record of RfbMessage.h) is also
// what MessageFraming frames by and what the metric labels and log names read.
//
// Sending:
//   std::string bytes = MessageCodec::encoded(RfbChatMsg{...});        // or
//   int n = MessageCodec::encode(message, std::span<char>(buffer, size)); // -1: does not fit
//
// Receiving, from input held in memory (what the server does):
//   MessageCodec::Decoded d = MessageCodec::decodeFirst(FrameReceiver::Server, input, extension);
//   d.cut.kind  Incomplete: wait for more bytes; Message: d.message holds the record (or is
//               empty when the bytes are broken) and d.cut.length bytes are consumed; Dropped:
//               consume d.cut.length; UnknownType, BadLength: close the connection (a client
//               skips one byte on UnknownType).
// Receiving, one whole message as MessageReader reads it off a stream:
//   std::optional<RfbMessage> m = MessageCodec::decode(std::span<const char>(msg, length));
//   then std::get_if<RfbGameStateMsg>(&*m), std::visit(...), or typeOf(*m).
class MessageCodec {
public:
    // Writes the whole message into `out` and returns the bytes written, or -1 (nothing
    // promised about `out`) when it would not fit. Bytes 1 to 3 and every unused field are zero.
    static int encode(const RfbMessage& message, std::span<char> out);
    // The whole message as bytes; empty when it would not fit the 10000-byte buffer.
    static std::string encoded(const RfbMessage& message);

    // One whole message (its type byte first, exactly its length) as a record; nothing when the
    // type is not in the table or the bytes are broken (counts that run past them, a record cut
    // short).
    static std::optional<RfbMessage> decode(std::span<const char> message);

    struct Decoded {
        FrameCut cut;
        // Set only for a FrameCut::Message whose bytes make a whole record.
        std::optional<RfbMessage> message;
    };
    // Frames the first message of `input` (at least 1 byte) for `receiver` and decodes it.
    static Decoded decodeFirst(FrameReceiver receiver, std::span<const char> input, bool extension);

    // One whole message of `length` bytes at `message` as a record of type T; nothing when it is
    // broken or of another type.
    template <class T>
    static std::optional<T> decodeAs(const char* message, int length)
    {
        if (length < 1) {
            return std::nullopt;
        }
        std::optional<RfbMessage> m = decode(std::span<const char>(message, static_cast<std::size_t>(length)));
        if (!m || !std::holds_alternative<T>(*m)) {
            return std::nullopt;
        }
        return std::get<T>(std::move(*m));
    }

    // The table row of a type that travels on the wire, extension included, or null.
    static const MessageFrame* row(int type);
    // Every row, in the order of RfbMessage.
    static std::span<const MessageFrame> rows();
    // The name of a type as the log lines and metric labels spell it; "other" outside the table.
    static const char* nameOf(int type);
};
