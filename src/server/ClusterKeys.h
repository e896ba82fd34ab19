#pragma once

#include <cstddef>
#include <string>

// The names of what the servers of a cluster keep in their shared Redis, all under one prefix.
// A server is named by its home, the address clients reach it at (HOST:PORT): its rooms are kept
// under it, so a server that comes back at the same address finds the rooms nobody took over.
namespace ClusterKeys {

constexpr const char* kPrefix = "crib:";

// A server's registration (its address, under a lease).
inline std::string lease(const std::string& home) { return kPrefix + std::string("lease:") + home; }
// Entries "<home> <room id>" of the rooms where one person waits, by when they began to wait.
inline std::string waiting() { return kPrefix + std::string("waiting"); }
// A one-time ticket, by the hex of its hash.
inline std::string ticket(const std::string& hashHex) { return kPrefix + std::string("ticket:") + hashHex; }
// A room's snapshot bytes; the ids of a server's rooms.
inline std::string room(const std::string& home, int roomId)
{
    return kPrefix + std::string("room:") + home + ":" + std::to_string(roomId);
}
inline std::string rooms(const std::string& home) { return kPrefix + std::string("rooms:") + home; }
// Where the seat of a token is, "<home> <room id>", by the hex of the token's hash; and the
// hashes of a room's seats.
// Where the friend's table of a code is, "<home> <room id>", by the hex of the code's hash, for as
// long as the code works.
inline std::string friendCode(const std::string& hashHex) { return kPrefix + std::string("friend:") + hashHex; }
inline std::string seat(const std::string& hashHex) { return kPrefix + std::string("seat:") + hashHex; }
inline std::string seats(const std::string& home, int roomId)
{
    return kPrefix + std::string("seats:") + home + ":" + std::to_string(roomId);
}

inline std::string hex(const unsigned char* bytes, std::size_t count)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

} // namespace ClusterKeys
