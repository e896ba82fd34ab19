#pragma once

#include <netinet/in.h>

// What the client's two kinds of TCP socket share.
namespace SocketHelpers {

// A dotted address as it stands, else the first IPv4 address of the name; false when there is none.
bool lookupIPv4(const char* host, in_addr* out);
// Every message goes out whole in one send; Nagle's wait would only delay it.
void setNoDelay(int fd);

} // namespace SocketHelpers
