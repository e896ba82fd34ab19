#pragma once

#include <string>
#include <vector>

// Tiles screenshots into one PNG for a quick look at a whole run: the pictures of one window shape
// in lines of their own, at most `maxWidth` pixels wide, each picture scaled to the same height and
// captioned with its name.
class ContactSheet {
public:
    struct Shot {
        std::string path;
        std::string caption;
        // Pictures with the same row key share a row, in the order given.
        std::string row;
    };

    // Writes the sheet to `out`; false, with a line on standard error, when a picture cannot be
    // read, the font cannot be opened or the sheet cannot be written.
    static bool write(const std::vector<Shot>& shots, const std::string& fontFile, const std::string& out,
                      int tileHeight = 240, int maxWidth = 2200);
};
