#pragma once

#include <string>
#include <vector>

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

    // The profile pictures the app ships are numbered 1 to NUM_PICTURES.
    static constexpr int NUM_PICTURES = 7;
    // A picture for a computer seat, at random among those nobody in `taken` has, so that the
    // computer never looks like a person at its table. With every picture taken, any of them.
    int getRandomPictureId(const std::vector<int>& taken) const;
    // What a computer seat playing for a person is called, "Bot for <name>", cut to the 16 bytes of
    // a name on the wire without splitting a character.
    std::string getNameForTakeover(const std::string& personName) const;

private:
    BotDetails() = default;
};
