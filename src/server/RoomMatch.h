#pragma once

#include <ctime>
#include <map>
#include <set>
#include <string>

// What a table knows beyond the game under way: whether it was opened for a friend and the code
// it waits on, the games each seat has won there, and the question of another game once one
// between two people ended. Part of the room's record; the lobby runs it (LobbyFriends.cpp).
struct RoomMatch {
    // Opened for a friend: it waits for the one person who gives its code, and no computer player
    // sits down by itself.
    bool forFriend = false;
    int creatorId = 0;
    // The code while it works (empty once given, ended or replaced), and the time it stops.
    std::string code;
    time_t codeEnds = 0;

    // Games won at this table, by seat id.
    std::map<int, int> wins;
    // Who dealt first in the game under way; 0 until the cut has told.
    int firstDealer = 0;
    // The game that ended has been counted and, between two people, the question asked.
    bool ended = false;
    // The question of another game: open until askEnds, with the seats that said yes.
    bool asking = false;
    time_t askEnds = 0;
    std::set<int> asked;

    bool codeOpen() const { return !code.empty(); }
    // A friend's table where its creator still sits alone.
    bool waitsForFriend(std::size_t people, bool hasComputer) const { return forFriend && people == 1 && !hasComputer; }
    // A new game: nothing of the last one's end is left.
    void newGame()
    {
        firstDealer = 0;
        ended = false;
        asking = false;
        asked.clear();
    }
};
