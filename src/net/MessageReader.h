#pragma once

#include "net/ByteSource.h"
#include "net/MessageFraming.h"

// Reads one whole message from a byte stream, framed by the table of MessageFraming. The client's
// reading loop runs on it, with a SocketByteSource on its transport's descriptor and
// FrameReceiver::Client (an UnknownType result then means "drop that byte and go on", BadLength
// means "close"), and so does the framing fuzz target.
class MessageReader {
public:
    // `buffer` holds rfbMaxMessageSize bytes. The answer is the one MessageFraming::cut gives for
    // the bytes read, never Incomplete: on Message and Dropped the buffer holds the whole message,
    // on BadLength its header, on UnknownType its type byte; nothing past them was read. A failed
    // read throws the source's SendException. With `extension`, the negotiated extension's types
    // are framed too.
    static FrameCut readOne(FrameReceiver receiver, ByteSource& source, char* buffer, bool extension = false);
};
