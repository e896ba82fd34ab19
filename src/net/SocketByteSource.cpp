/*
 * Feeds message framing from a socket; failed reads throw SendException.
 */
#include "net/SocketByteSource.h"

#include "net/SocketClient.h"

void SocketByteSource::readExact(char* buffer, int n)
{
    SocketClient::readExact(m_fd, buffer, n);
}
