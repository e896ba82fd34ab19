#pragma once

#include "net/RfbMessage.h"

#include <vector>

// Writers and readers of the extension's messages into raw buffers, kept for the callers that
// have not moved to MessageCodec yet; each one goes through the codec. New code encodes and
// decodes the records of RfbMessage.h with MessageCodec instead.

using RfbChatFrom = RfbChatFromMsg;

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
