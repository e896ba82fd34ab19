#pragma once

#include "net/RfbMessage.h"

#include <string>
#include <vector>

// Writers and readers of single messages into raw buffers, kept for the callers that have not
// moved to MessageCodec yet; each one goes through the codec. New code encodes and decodes the
// records of RfbMessage.h with MessageCodec instead. Every writer returns the number of bytes
// written; the caller's buffer holds at least that many.

using RfbCardMove = RfbCardMovedMsg;
using RfbJoinRequest = RfbRequestJoinRoomMsg;

class RfbMessages {
public:
    static int writePing(char* out);
    static int writeOk(char* out);
    // The 8-byte header (length 40) and the 40-byte record.
    static int writeClientIdentity(char* out, const RfbClientInfo& info);
    // Payload length 0.
    static int writeRequestRoomList(char* out);
    static int writeRequestJoinRoom(char* out, int mode, int roomId);
    // Only the low 8 bits of the card id travel.
    static int writeCardMoved(char* out, const RfbCardMove& move);
    // The header and as many entries as fit `length` bytes, at most 37, in the order given; texts
    // longer than 128 bytes are cut. -1 when not even the header fits.
    static int writeRoomList(char* out, int length, const std::vector<RfbRoomEntry>& rooms);

    // A header of `size` bytes for `type`, zeroed but for the type and `payloadLength` at offset
    // 4. Only tests and the load generator use it directly, to send lengths no peer should.
    static int writeHeader(char* out, int type, int size, int payloadLength);
    // The variable messages, written into `length` bytes; -1 when the message would not fit.
    static int writeChat(char* out, int length, const RfbChatMsgClass& line);
    static int writeClientList(char* out, int length, const RFBClientListClass& list);
    static int writeGameState(char* out, int length, const RFBGameStateClass& state);

    // Readers of whole messages as the framing delivers them (19 and 16 bytes).
    static RfbCardMove readCardMoved(const char* msg);
    static RfbJoinRequest readRequestJoinRoom(const char* msg);
    // The payload length of a message whose type has a variable part.
    static int readPayloadLength(const char* msg);
    // Reads the record of an rfbClientIdentity of `length` bytes; false, `info` unchanged, when
    // the record is shorter than its 40 bytes.
    static bool readClientIdentity(const char* msg, int length, RfbClientInfo& info);
    // Reads a whole rfbChat, rfbClientList or rfbGameState; false, the target unchanged, when
    // the message is broken.
    static bool readChat(const char* msg, int length, RfbChatMsgClass& line);
    static bool readClientList(const char* msg, int length, RFBClientListClass& list);
    static bool readGameState(const char* msg, int length, RFBGameStateClass& state);
};
