#pragma once

#include "model/CribbageGameState.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Everything a room needs to go on after the server that held it stopped: the game, who sits
// where (people and computer players), the seats held for people who dropped, the hashes of the
// seats' tokens, and the room's clocks as durations, which mean the same on any machine at any
// time. Bytes are little-endian and versioned; a reader refuses what it cannot read whole, never
// guesses.
struct RoomSnapshot {
    // Version 1. A format that changes gets the next number and a reader for the ones before.
    static constexpr std::uint32_t kVersion = 1;
    using TokenHash = std::array<unsigned char, 32>;

    struct Computer {
        int id = 0;
        std::string name;
        int level = 0;
        int profilePicId = 0;
    };
    struct HeldSeat {
        int clientId = 0;
        int botId = 0;
        std::uint32_t place = 0;
        // Seconds the seat had been held.
        std::int64_t heldFor = 0;
        std::string name;
    };
    // Everyone who sat at the table, as the room knows them, by the id their seat goes by.
    struct Person {
        int id = 0;
        std::string name;
        int profilePicId = 0;
    };
    struct SeatToken {
        int seatId = 0;
        TokenHash hash{};
    };
    // A seat the computer acted for at the turn limit, with the picture it shows meanwhile.
    struct ActedFor {
        int seatId = 0;
        int profilePicId = 0;
    };
    // Seconds since a seat last acted (or was acted for).
    struct LastAct {
        int seatId = 0;
        std::int64_t ago = 0;
    };

    int roomId = 0;
    // Grows with every snapshot of the room, so a store keeps the latest.
    std::uint64_t sequence = 0;
    bool singlePlayer = false;
    std::string text1;
    std::string text2;
    CribbageGameState game;
    // Seated people (client ids, in seat order) and computer players.
    std::vector<int> players;
    std::vector<Computer> computers;
    std::vector<HeldSeat> heldSeats;
    std::vector<Person> people;
    std::vector<SeatToken> tokens;
    std::vector<ActedFor> actedFor;
    std::vector<LastAct> lastActs;
    // Seconds since the first player sat down, the latest waiting player came, the game last
    // changed and its stage began.
    std::int64_t sinceFirstPlayer = 0;
    std::int64_t sinceWaitingPlayer = 0;
    std::int64_t sinceLastChange = 0;
    std::int64_t sinceStage = 0;
    std::string chatHistory;
    // The deal's seed and its commitment where the room has them, as the room writes them;
    // empty when it has none.
    std::vector<unsigned char> deal;

    std::vector<unsigned char> encode() const;
    // Nothing when the bytes are not a whole snapshot of a version this build reads.
    static std::optional<RoomSnapshot> decode(const unsigned char* data, std::size_t size);
};
