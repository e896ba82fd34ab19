/*
 * Converts between text and integers and cuts text at a delimiter, keeping no state between calls.
 * stringToInt is lenient and turns unreadable text into 0, while readWholeNumber takes the whole
 * text or refuses it.
 */
#include "util/UtilityFuncsCPP.h"

#include <charconv>
#include <limits>
#include <sstream>

int UtilityFuncsCPP::stringToInt(const std::string& text)
{
    std::istringstream in(text);
    int value = 0;
    // A number too large for int fails the read as well and gives 0, although the stream has then
    // stored the nearest limit in value.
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

bool UtilityFuncsCPP::readWholeNumber(std::string_view text, long long minimum, long long maximum, long long& out)
{
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value < minimum || value > maximum) {
        return false;
    }
    out = value;
    return true;
}

bool UtilityFuncsCPP::readWholeNumber(std::string_view text, long long minimum, long long& out)
{
    return readWholeNumber(text, minimum, std::numeric_limits<long long>::max(), out);
}
