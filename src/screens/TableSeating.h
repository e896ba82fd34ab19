#pragma once

// How a table asks the server for its seat: as a join (against the computer or whoever waits
// online), at a new table for a friend who comes by its code, or at a friend's table by the code
// the player types.
enum class TableSeating { Join, OpenForFriend, JoinFriend };
