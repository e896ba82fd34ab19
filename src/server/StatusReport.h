#pragma once

#include <cstddef>
#include <string>

// What "/status" tells an operator: the clients and rooms of the server now, and its version.
struct StatusFacts {
    // Clients admitted, those that said who they are, and those seated at a table.
    std::size_t clientsConnected = 0;
    std::size_t clientsIdentified = 0;
    std::size_t clientsSeated = 0;
    std::size_t rooms = 0;
    // Rooms where a person plays the computer.
    std::size_t roomsAgainstTheComputer = 0;
};

namespace StatusReport {

// One fact a line, "Clients connected: 3", the version last.
std::string text(const StatusFacts& facts);
// The same facts as one JSON object, keys in snake case ("clients_connected").
std::string json(const StatusFacts& facts);

} // namespace StatusReport
