#include "model/BotDetails.h"

#include "util/Random.h"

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
    return kNicknames[static_cast<size_t>(id - FIRST_BOT_ID)];
}
