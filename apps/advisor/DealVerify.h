#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// cribbage-advisor verify: checks a deal of the game server against its commitment and prints what
// its seed deals (docs/protocol.md, "Checkable deals").
class DealVerify {
public:
    // The words after "verify". Returns the exit status: 0 when the seed matches the commitment,
    // 1 when it does not, 2 for a bad question (and 0 after --help).
    static int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
};
