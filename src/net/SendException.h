#pragma once

#include <exception>

// The transport's one exception: a failed or short read, a full write queue, or a send on a
// closed connection. It carries the descriptor of the failing socket so the server can close the
// right client.
class SendException : public std::exception {
public:
    explicit SendException(int socketFd) : m_socketFd(socketFd) {}

    const char* what() const noexcept override { return "Error thrown while Send"; }
    int getSocket() const { return m_socketFd; }

private:
    int m_socketFd;
};
