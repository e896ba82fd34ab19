#pragma once

#include "server/ClientLink.h"

#include <asio/ip/tcp.hpp>

#include <functional>
#include <memory>

// A client on a non-blocking TCP socket of the server's loop. Readiness is waited for on the
// loop's io_context; `ready(writable)` is called on the loop thread when it comes.
class TcpLink : public ClientLink {
public:
    using Socket = asio::ip::tcp::socket;

    TcpLink(std::unique_ptr<Socket> socket, std::function<void(bool writable)> ready);
    // Shuts the socket down and closes it.
    ~TcpLink() override;

    IoResult receive(std::string& input, std::size_t room, std::span<char> scratch) override;
    IoResult send(OutputQueue& output, std::size_t& sent) override;
    void watchRead() override;
    void watchWrite() override;

private:
    std::unique_ptr<Socket> m_socket;
    std::function<void(bool writable)> m_ready;
};
