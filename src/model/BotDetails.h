#pragma once

#include <string>

// Hands out the ids and names of computer seats. Bot ids run from FIRST_BOT_ID to LAST_BOT_ID, clear
// of the piles' negative ids and of client ids.
class BotDetails {
public:
    static constexpr int FIRST_BOT_ID = 66000;
    static constexpr int NUM_BOT_IDS = 70;
    static constexpr int LAST_BOT_ID = FIRST_BOT_ID + NUM_BOT_IDS - 1;

    static BotDetails* getIns();

    int getRandomBotId() const;
    // The name shown for a computer seat the room gives no name: "Computer", for every id.
    std::string getNameForId(int id) const;
    // The nickname kept for a bot id; empty for an id outside the range.
    std::string getNicknameForId(int id) const;

private:
    BotDetails() = default;
};
