#include "net/RfbProtocol.h"

#include <cstdio>
#include <cstring>

std::string RfbProtocol::versionMessage()
{
    char text[sz_rfbProtocolVersionMsg + 1];
    std::snprintf(text, sizeof text, rfbProtocolVersionFormat, rfbProtocolMajorVersion,
                  rfbProtocolMinorVersion);
    return std::string(text, sz_rfbProtocolVersionMsg);
}

bool RfbProtocol::isSameVersion(const char* received)
{
    return std::memcmp(received, versionMessage().data(), sz_rfbProtocolVersionMsg) == 0;
}
