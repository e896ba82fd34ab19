#include "server/StatusReport.h"

#include "util/Version.h"

#include <utility>
#include <vector>

namespace {

// The facts in the order both forms give them: the words of the text and the key of the JSON.
struct Fact {
    const char* words;
    const char* key;
    std::size_t value;
};

std::vector<Fact> factsOf(const StatusFacts& f)
{
    return {
        {"Clients connected", "clients_connected", f.clientsConnected},
        {"Clients identified", "clients_identified", f.clientsIdentified},
        {"Clients seated", "clients_seated", f.clientsSeated},
        {"Rooms", "rooms", f.rooms},
        {"Rooms against the computer", "rooms_against_the_computer", f.roomsAgainstTheComputer},
    };
}

} // namespace

std::string StatusReport::text(const StatusFacts& facts)
{
    std::string out;
    for (const Fact& fact : factsOf(facts)) {
        out += std::string(fact.words) + ": " + std::to_string(fact.value) + "\n";
    }
    out += std::string("Version: ") + kCribVersion + "\n";
    return out;
}

std::string StatusReport::json(const StatusFacts& facts)
{
    std::string out = "{";
    for (const Fact& fact : factsOf(facts)) {
        out += std::string("\"") + fact.key + "\":" + std::to_string(fact.value) + ",";
    }
    // The version is the build's own text of digits and dots: nothing in it needs escaping.
    out += std::string("\"version\":\"") + kCribVersion + "\"}\n";
    return out;
}
