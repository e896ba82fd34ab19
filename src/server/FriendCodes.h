#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <unordered_map>

// The codes of the tables that wait for a friend: drawn from the system's random source, each
// good once and until its time runs out. A code that ended is remembered for as long again, so
// the one who gives it late hears that it expired or was used rather than that it is wrong, and
// no new table gets it meanwhile.
class FriendCodes {
public:
    enum class Standing { Open, Wrong, Expired, Used };
    struct Found {
        Standing standing;
        // The room of an open code.
        int roomId;
    };

    // A new code for the room, good for `seconds`; none when the system gave no random bytes.
    std::optional<std::string> issue(int roomId, time_t now, int seconds);
    Found find(const std::string& code, time_t now);
    // The code ends: used (`Used`) or not (`Expired`). Remembered for as long as it was good.
    void end(const std::string& code, Standing why, time_t now);
    // Uppercased, and whether it is a code at all: the length and the alphabet.
    static std::string normalized(const std::string& code);
    static bool wellFormed(const std::string& code);
    std::size_t size() const { return m_codes.size(); }

private:
    struct Entry {
        int roomId;
        Standing standing;
        // Open: when it stops working. Ended: when it is forgotten.
        time_t until;
        int seconds;
    };
    void forgetOld(time_t now);

    std::unordered_map<std::string, Entry> m_codes;
};
