/*
 * Hands out identities for computer seats from one shared object that holds no state: an id, a
 * name or nickname, a picture, and the label of a seat playing for a person. Nothing records what
 * was given out, so two draws can return the same id, and pictures already in use have to be
 * passed in.
 */
#include "model/BotDetails.h"

#include "util/Random.h"

#include <algorithm>
#include <array>

namespace {

const std::array<const char*, BotDetails::NUM_BOT_IDS> kNicknames = {
    "Ada", "Ben", "Cora", "Dan", "Edie", "Finn", "Gwen", "Hal", "Iris", "Jack",
    "Kate", "Leo", "Mabel", "Ned", "Olive", "Pete", "Quinn", "Rosa", "Sam", "Tess",
    "Ursula", "Vic", "Wanda", "Xavier", "Yara", "Zack", "Alice", "Bert", "Clara", "Dennis",
    "Ella", "Frank", "Greta", "Henry", "Ivy", "Jonah", "Kitty", "Luke", "Maud", "Nora",
    "Oscar", "Polly", "Ray", "Sally", "Tom", "Una", "Vera", "Walter", "Winnie", "Yusuf",
    "Zelda", "Archie", "Bella", "Cyril", "Daisy", "Eric", "Flora", "Gus", "Hazel", "Ike",
    "June", "Kurt", "Lottie", "Milo", "Nell", "Otto", "Pearl", "Rufus", "Stella", "Theo",
};

}

BotDetails* BotDetails::getIns()
{
    static BotDetails instance;
    return &instance;
}

int BotDetails::getRandomBotId() const
{
    return FIRST_BOT_ID + static_cast<int>(Random::next() % NUM_BOT_IDS);
}

std::string BotDetails::getNameForId(int) const
{
    return "Computer";
}

std::string BotDetails::getNicknameForId(int id) const
{
    if (id < FIRST_BOT_ID || id > LAST_BOT_ID)
        return "";
    // Id 66000 takes entry 0 and id 66069 the last of the 70. A list with fewer names would end in
    // null pointers, from which no string can be built.
    return kNicknames[static_cast<size_t>(id - FIRST_BOT_ID)];
}

int BotDetails::getRandomPictureId(const std::vector<int>& taken) const
{
    std::vector<int> free;
    for (int picture = 1; picture <= NUM_PICTURES; ++picture) {
        if (std::find(taken.begin(), taken.end(), picture) == taken.end()) {
            free.push_back(picture);
        }
    }
    if (free.empty()) {
        return 1 + static_cast<int>(Random::below(NUM_PICTURES));
    }
    return free[static_cast<size_t>(Random::below(static_cast<long>(free.size())))];
}

std::string BotDetails::getNameForTakeover(const std::string& personName) const
{
    constexpr size_t kWireName = 16;
    std::string name = "Bot for " + personName;
    if (name.size() <= kWireName) {
        return name;
    }
    // The name is longer than 16 bytes here, so name[cut] is a real byte. With seven plain letters
    // and a two-byte character after "Bot for ", that character fills bytes 15 and 16, and the cut
    // moves back to 15.
    size_t cut = kWireName;
    // Back off over continuation bytes to the start of the character that would be split.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return name.substr(0, cut);
}
