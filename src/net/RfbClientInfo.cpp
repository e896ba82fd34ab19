/*
 * Holds one participant and converts it to and from a fixed 40-byte record. In memory the texts
 * are zero-terminated in wide fields; on the wire they are narrower and may fill their field with
 * no zero, so separate helpers translate each way. The connection descriptor stays outside the
 * encoding and outside copying, which keeps a connection tied to a single record.
 */
#include "net/RfbClientInfo.h"

#include "net/RfbProtocol.h"
#include "util/WireBytes.h"

#include <cstdio>
#include <cstring>

namespace {

// Copies at most `size` - 1 bytes of `text` and terminates it.
void copyText(char* field, int size, const char* text)
{
    std::memset(field, 0, static_cast<std::size_t>(size));
    if (text == nullptr) {
        return;
    }
    // Stopping at size - 1 leaves the last byte at the zero set above, so the field is terminated
    // even when the text is cut.
    std::size_t n = ::strnlen(text, static_cast<std::size_t>(size - 1));
    std::memcpy(field, text, n);
}

// Writes the first `width` bytes of a zero-terminated field, zero-filled after its end.
void putWireText(char* at, int width, const char* field)
{
    // A 20-byte name goes out as its first 16 bytes with no zero after them; a shorter one is
    // padded by the memset.
    std::size_t n = ::strnlen(field, static_cast<std::size_t>(width));
    std::memset(at, 0, static_cast<std::size_t>(width));
    std::memcpy(at, field, n);
}

// Reads a wire text that ends at its first zero or at the end of the field.
void getWireText(char* field, int size, const char* at, int width)
{
    // The terminator comes from this clearing, which needs size to be larger than width. Both
    // callers keep to that, with 128 against 16 and 19.
    std::memset(field, 0, static_cast<std::size_t>(size));
    std::size_t n = ::strnlen(at, static_cast<std::size_t>(width));
    std::memcpy(field, at, n);
}

} // namespace

RfbClientInfo::RfbClientInfo() : clientId(0), name{}, fbid{}, profilePicId(0), socket(-1) {}

RfbClientInfo::RfbClientInfo(int id) : RfbClientInfo()
{
    clientId = id;
}

RfbClientInfo::RfbClientInfo(int id, const char* nameText, const char* fbidText, int picId)
    : RfbClientInfo()
{
    std::printf("RfbClientInfo::Name = %s\n", nameText != nullptr ? nameText : "");
    clientId = id;
    copyText(name, kTextFieldSize, nameText);
    copyText(fbid, kTextFieldSize, fbidText);
    profilePicId = static_cast<unsigned char>(picId & 0xFF);
}

RfbClientInfo::RfbClientInfo(const RfbClientInfo& other)
    : clientId(other.clientId), profilePicId(other.profilePicId), socket(-1)
{
    std::memcpy(name, other.name, sizeof name);
    std::memcpy(fbid, other.fbid, sizeof fbid);
}

// The socket is left out on purpose: this record keeps its own descriptor while the other fields
// are replaced.
RfbClientInfo& RfbClientInfo::operator=(const RfbClientInfo& other)
{
    if (this != &other) {
        clientId = other.clientId;
        std::memcpy(name, other.name, sizeof name);
        std::memcpy(fbid, other.fbid, sizeof fbid);
        profilePicId = other.profilePicId;
    }
    return *this;
}

int RfbClientInfo::getInBuff(char* buffer, int /*length*/) const
{
    WireBytes::putInt32(buffer, clientId);
    putWireText(buffer + 4, kWireNameSize, name);
    putWireText(buffer + 20, kWireFbidSize, fbid);
    // The identity text fills bytes 20 to 38, so the picture number is the last byte of the
    // record.
    buffer[39] = static_cast<char>(profilePicId);
    return sz_rfbClientID;
}

int RfbClientInfo::parseFromBuff(const char* buffer, int length)
{
    if (buffer == nullptr || length < sz_rfbClientID) {
        return -1;
    }
    clientId = WireBytes::getInt32(buffer);
    getWireText(name, kTextFieldSize, buffer + 4, kWireNameSize);
    getWireText(fbid, kTextFieldSize, buffer + 20, kWireFbidSize);
    profilePicId = static_cast<unsigned char>(buffer[39]);
    return sz_rfbClientID;
}
