#pragma once

#include <asio/ip/address.hpp>

#include <string>

// The peer's address as the connection limits count it: an IPv4 peer reached through an IPv6
// socket is the same peer as on an IPv4 one, so a browser and a desktop client of one machine
// count together.
inline std::string peerAddressText(const asio::ip::address& address)
{
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6()).to_string();
    }
    return address.to_string();
}
