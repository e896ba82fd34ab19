#pragma once

#include "net/RfbProtocol.h"

#include <array>
#include <string>
#include <vector>

// The codec of the negotiated extension's messages (docs/protocol.md), beside RfbMessages for the
// base protocol. Writers zero every unused byte and return the number of bytes written; readers
// take whole messages as the framing delivers them.

// The random bytes that name one held seat for one person: a secret, never logged.
using RfbSeatToken = std::array<unsigned char, sz_rfbSeatToken>;

// The answer to rfbReclaimSeat, at offset 8 of rfbReclaimResult.
enum class RfbReclaimResult {
    // Unknown, spent or expired: the seat was not kept. Also what any unknown number reads as.
    NotKept = 0,
    // The seat is the sender's again; a new token follows.
    GivenBack = 1,
    // The seat's earlier connection is still live; the token stays good for a later try.
    StillConnected = 2,
    // The sender has not identified itself or is seated already; nothing changed.
    NotFromHere = 3,
};

// The sender id of a chat line from the server's operator.
constexpr int rfbChatFromOperator = -1;

// rfbChatFrom: a chat line with its sender as the server knows it.
struct RfbChatFrom {
    int word1 = 0;
    int word2 = 0;
    int senderId = rfbChatFromOperator;
    // At most 16 bytes travel.
    std::string senderName;
    std::string text;
};

// One seat the game waits on, in rfbTurnLimit.
struct RfbTurnLimitEntry {
    int seatId = 0;
    int secondsLeft = 0;
    int limitSeconds = 0;

    bool operator==(const RfbTurnLimitEntry&) const = default;
};

class RfbExtensionMessages {
public:
    static int writeReclaimSeat(char* out, const RfbSeatToken& token);
    static int writeReclaimResult(char* out, RfbReclaimResult result);
    static int writeSeatToken(char* out, const RfbSeatToken& token);
    static int writeCutAtPlace(char* out, int place);
    // Into `length` bytes; -1 when it would not fit. A text longer than a reader accepts (999
    // bytes and its zero) is cut to that, so a line is never dropped on the way.
    static int writeChatFrom(char* out, int length, const RfbChatFrom& line);
    // Into `length` bytes; -1 when it would not fit.
    static int writeTurnLimit(char* out, int length, const std::vector<RfbTurnLimitEntry>& entries);

    static RfbSeatToken readReclaimSeat(const char* msg);
    static RfbReclaimResult readReclaimResult(const char* msg);
    static RfbSeatToken readSeatToken(const char* msg);
    static int readCutAtPlace(const char* msg);
    // False, `line` unchanged, when the `length` bytes are not one whole rfbChatFrom.
    static bool readChatFrom(const char* msg, int length, RfbChatFrom& line);
    // False, `entries` unchanged, when the count does not match the payload length or the bytes.
    static bool readTurnLimit(const char* msg, int length, std::vector<RfbTurnLimitEntry>& entries);
};
