/*
 * Converts between text and numbers and cuts text at a delimiter, with standard streams and
 * strtoll.
 */
#include "util/UtilityFuncsCPP.h"

#include <cstdlib>
#include <sstream>

int UtilityFuncsCPP::stringToInt(const std::string& text)
{
    std::istringstream in(text);
    int value = 0;
    // Extraction also fails when the number does not fit an int, so such text gives 0, while
    // "12abc" gives 12.
    if (!(in >> value)) {
        return 0;
    }
    return value;
}

std::string UtilityFuncsCPP::intToString(int n)
{
    return std::to_string(n);
}

std::vector<std::string> UtilityFuncsCPP::split(const std::string& text, char delimiter)
{
    std::vector<std::string> pieces;
    std::string piece;
    std::istringstream in(text);
    while (std::getline(in, piece, delimiter)) {
        pieces.push_back(piece);
    }
    return pieces;
}

bool UtilityFuncsCPP::readWholeNumber(const char* text, long long minimum, long long& out)
{
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    // No digits leaves end at the start, and trailing text leaves it before the terminator, so
    // both "" and "12x" are refused.
    if (end == text || *end != '\0' || value < minimum) {
        return false;
    }
    out = value;
    return true;
}
