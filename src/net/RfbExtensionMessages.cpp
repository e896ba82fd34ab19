/*
 * Adapts raw-pointer callers to the typed records: a writer fills a record, or takes one ready
 * made, and hands it to the shared template, while a reader decodes one record type and returns
 * its field. Nothing is kept between calls. Fixed-size messages take no length, so the caller's
 * buffer must hold that message's full sz_ constant.
 */
#include "net/RfbExtensionMessages.h"

#include "net/MessageCodec.h"

#include <algorithm>

namespace {

template <class T>
int writeInto(char* out, int length, const T& message)
{
    // A negative length becomes 0 first: cast directly, -1 would turn into the largest size_t and
    // the span would claim memory far beyond the buffer.
    return MessageCodec::encode(message, std::span<char>(out, static_cast<std::size_t>(std::max(length, 0))));
}


} // namespace

int RfbExtensionMessages::writeReclaimSeat(char* out, const RfbSeatToken& token)
{
    RfbReclaimSeatMsg m;
    m.token = token;
    return writeInto(out, sz_rfbReclaimSeatMsg, m);
}

int RfbExtensionMessages::writeSeatToken(char* out, const RfbSeatToken& token)
{
    RfbSeatTokenMsg m;
    m.token = token;
    return writeInto(out, sz_rfbSeatTokenMsg, m);
}

int RfbExtensionMessages::writeReclaimResult(char* out, RfbReclaimResult result)
{
    RfbReclaimResultMsg m;
    m.result = result;
    return writeInto(out, sz_rfbReclaimResultMsg, m);
}

int RfbExtensionMessages::writeCutAtPlace(char* out, int place)
{
    RfbCutAtPlaceMsg m;
    m.place = place;
    return writeInto(out, sz_rfbCutAtPlaceMsg, m);
}

int RfbExtensionMessages::writeChatFrom(char* out, int length, const RfbChatFrom& line)
{
    return writeInto(out, length, line);
}

int RfbExtensionMessages::writeTurnLimit(char* out, int length, const std::vector<RfbTurnLimitEntry>& entries)
{
    RfbTurnLimitMsg m;
    m.entries = entries;
    return writeInto(out, length, m);
}

RfbSeatToken RfbExtensionMessages::readReclaimSeat(const char* msg)
{
    // A failed decode yields the token of a default record, so the caller gets no separate sign of
    // failure.
    return MessageCodec::decodeAs<RfbReclaimSeatMsg>(msg, sz_rfbReclaimSeatMsg).value_or(RfbReclaimSeatMsg{}).token;
}

RfbSeatToken RfbExtensionMessages::readSeatToken(const char* msg)
{
    return MessageCodec::decodeAs<RfbSeatTokenMsg>(msg, sz_rfbSeatTokenMsg).value_or(RfbSeatTokenMsg{}).token;
}

RfbReclaimResult RfbExtensionMessages::readReclaimResult(const char* msg)
{
    // A failed decode reads as NotKept, the record's default, just like a real refusal.
    return MessageCodec::decodeAs<RfbReclaimResultMsg>(msg, sz_rfbReclaimResultMsg).value_or(RfbReclaimResultMsg{}).result;
}

int RfbExtensionMessages::readCutAtPlace(const char* msg)
{
    // Place 0 comes back both for a message that says 0 and for one that does not decode.
    return MessageCodec::decodeAs<RfbCutAtPlaceMsg>(msg, sz_rfbCutAtPlaceMsg).value_or(RfbCutAtPlaceMsg{}).place;
}

bool RfbExtensionMessages::readChatFrom(const char* msg, int length, RfbChatFrom& line)
{
    std::optional<RfbChatFromMsg> m = MessageCodec::decodeAs<RfbChatFromMsg>(msg, length);
    if (!m) {
        return false;
    }
    // Moved only after the decode succeeded, which is what leaves the caller's line untouched on
    // failure.
    line = std::move(*m);
    return true;
}

bool RfbExtensionMessages::readTurnLimit(const char* msg, int length, std::vector<RfbTurnLimitEntry>& entries)
{
    std::optional<RfbTurnLimitMsg> m = MessageCodec::decodeAs<RfbTurnLimitMsg>(msg, length);
    if (!m) {
        return false;
    }
    entries = std::move(m->entries);
    return true;
}
