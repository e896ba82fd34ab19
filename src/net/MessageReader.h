#pragma once

#include "net/ByteSource.h"
#include "net/MessageFraming.h"

// Reads one whole message from a byte stream, framed by the table of MessageFraming. The server's
// reader thread runs on it, and so does the framing fuzz target. A client's reading loop can run
// on it too, with a SocketByteSource on its transport's descriptor and FrameReceiver::Client: an
// UnknownType result then means "drop that byte and go on", BadLength means "close".
class MessageReader {
public:
    struct Result {
        enum Kind {
            // `buffer` holds a whole message of `length` bytes.
            Message,
            // A chat payload over the limit: the message was read whole and is not in the buffer.
            Dropped,
            // The type byte (buffer[0]) may not reach this receiver; nothing more was read.
            UnknownType,
            // A negative or over-long payload length; the header was read, nothing more.
            BadLength,
        };
        Kind kind;
        int length;
        // The table row of the type; null for UnknownType.
        const MessageFrame* frame;
    };

    // `buffer` holds rfbMaxMessageSize bytes. A failed read throws the source's SendException.
    // With a `logPrefix`, logs it followed by the message name and " start" at level 3 once the
    // type is known, as the server's reader thread does. With `extension`, the negotiated
    // extension's types are framed too.
    static Result readOne(FrameReceiver receiver, ByteSource& source, char* buffer,
                          const char* logPrefix = nullptr, bool extension = false);
};
