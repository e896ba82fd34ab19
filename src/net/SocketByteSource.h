#pragma once

#include "net/ByteSource.h"

// A socket descriptor as a byte source for MessageReader: SocketClient::readExact without its
// trace line.
class SocketByteSource : public ByteSource {
public:
    explicit SocketByteSource(int fd) : m_fd(fd) {}

    void readExact(char* buffer, int n) override;

private:
    int m_fd;
};
