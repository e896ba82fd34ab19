/*
 * Builds the 12-byte version texts and classifies a peer's text by comparing bytes, so a received
 * buffer needs 12 readable bytes but no terminating zero.
 */
#include "net/RfbProtocol.h"

#include <cstdio>
#include <cstring>

namespace {

std::string versionText(int minor)
{
    // One byte more than the message, for the zero snprintf adds: minor 8 gives "RFB 003.008\n",
    // 12 characters, and only those are returned.
    char text[sz_rfbProtocolVersionMsg + 1];
    std::snprintf(text, sizeof text, rfbProtocolVersionFormat, rfbProtocolMajorVersion, minor);
    return std::string(text, sz_rfbProtocolVersionMsg);
}

} // namespace

std::string RfbProtocol::versionMessage()
{
    return versionText(rfbProtocolMinorVersion);
}

std::string RfbProtocol::extendedVersionMessage()
{
    return versionText(rfbProtocolExtendedMinorVersion);
}

ProtocolVersion RfbProtocol::versionOf(const char* received)
{
    if (isSameVersion(received)) {
        return ProtocolVersion::Base;
    }
    if (std::memcmp(received, extendedVersionMessage().data(), sz_rfbProtocolVersionMsg) == 0) {
        return ProtocolVersion::Extended;
    }
    return ProtocolVersion::Other;
}

bool RfbProtocol::isSameVersion(const char* received)
{
    return std::memcmp(received, versionMessage().data(), sz_rfbProtocolVersionMsg) == 0;
}
