#pragma once

#include "net/MsgType.h"

#include <cstddef>

// Framing by the codec's one table (MessageCodec, built from the records of RfbMessage.h): for
// every type that travels on the wire, its fixed header size, whether a 32-bit payload length
// stands at offset 4, and which way it may travel. The server cuts messages out of the input it
// holds with cut(); the client's reading loop reads them off its socket step by step with next()
// (through MessageReader). Both follow this one table, so the two sides cannot drift apart.
//
// A receiver's reading loop:
//   read 1 byte; then repeat { step = next(me, buf, have); ReadMore: read step.count more bytes
//   after the `have` already held; otherwise stop }.
//   Complete: buf holds one whole message of step.count bytes.
//   Discard: read step.count more bytes (they fit the buffer) and drop the whole message.
//   UnknownType: the type may not reach this receiver; the server closes the connection, the
//   client drops that single byte and reads the next byte as a new type.
//   BadLength: a negative payload length or one that would not fit the 10000-byte buffer; either
//   side closes the connection.
//
// The extension's types are framed only for a receiver whose connection negotiated it (`extension`
// true); for any other they are unknown types like any number outside the table.

enum class FrameReceiver { Server, Client };

// One row of the table.
struct MessageFrame {
    MsgType type;
    // The message name as the log lines spell it.
    const char* name;
    // Fixed header, type byte included.
    int headerSize;
    bool hasPayload;
    // A payload above this many bytes is read and dropped.
    int maxPayload;
    bool toServer;
    bool toClient;
    // Part of the negotiated extension.
    bool extension;
};

struct FrameStep {
    enum Action { ReadMore, Complete, Discard, UnknownType, BadLength };
    Action action;
    int count;
};

// Where the first message of a buffer ends, for a receiver that holds its input in memory; also
// what MessageReader answers for a message it read off a stream.
struct FrameCut {
    enum Kind {
        // The buffer does not yet hold the whole message.
        Incomplete,
        // The first `length` bytes are one whole message.
        Message,
        // The first `length` bytes are a message over its payload limit, to be dropped.
        Dropped,
        UnknownType,
        BadLength,
    };
    Kind kind;
    int length;
    // The table row of the type; null for UnknownType.
    const MessageFrame* frame;
};

class MessageFraming {
public:
    // The row of a type that travels on the wire in either direction, extension included, or null.
    static const MessageFrame* frameFor(int type);
    // The row of a type that may reach this receiver, or null.
    static const MessageFrame* frameFor(FrameReceiver receiver, int type, bool extension = false);
    // What to do next, given the first `have` bytes (at least 1) of a message.
    static FrameStep next(FrameReceiver receiver, const char* bytes, int have, bool extension = false);
    // The first message of the `available` bytes (at least 1) at `bytes`.
    static FrameCut cut(FrameReceiver receiver, const char* bytes, std::size_t available,
                        bool extension = false);
};
