#pragma once

#include <string>

namespace artgen {

// Proof pages made from the generated files, for people to look at; never shipped.
class ContactSheet {
public:
    // Every image of the catalogue on one page, each with its file name.
    static bool sheet(const std::string& assetRoot, const std::string& out);
    // The game table laid out as the score board, card table and table controls place things, in a
    // window of the given size. `busy` adds the spread deck of the cut and a popup over it all.
    // The main menu: background, the three stretched text buttons and the rate-us button.
    static bool menu(const std::string& assetRoot, const std::string& out, int width, int height);
    static bool table(const std::string& assetRoot, const std::string& out, int width, int height, bool busy);
};

}  // namespace artgen
