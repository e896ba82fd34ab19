/*
 * Compares a request's Origin with a list fixed at construction, then with the request's own Host.
 * parseList lowers the listed origins and strips their trailing slashes, and allows lowers the
 * Origin it is given, so the comparisons are plain ones of whole strings.
 */
#include "webdoor/OriginCheck.h"

#include <algorithm>
#include <cctype>

namespace {

std::string lowered(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

bool isSeparator(char c)
{
    return c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

OriginCheck::OriginCheck(std::string_view allowedOrigins) : m_allowed(parseList(allowedOrigins)) {}

std::vector<std::string> OriginCheck::parseList(std::string_view text)
{
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isSeparator(text[i])) {
            ++i;
        }
        std::size_t end = i;
        while (end < text.size() && !isSeparator(text[end])) {
            ++end;
        }
        std::string origin = lowered(text.substr(i, end - i));
        while (!origin.empty() && origin.back() == '/') {
            origin.pop_back();
        }
        // Separators at the end of the text leave an empty piece, and a piece of slashes alone is
        // stripped to nothing; neither may enter the list.
        if (!origin.empty()) {
            out.push_back(origin);
        }
        i = end;
    }
    return out;
}

bool OriginCheck::allows(std::string_view origin, std::string_view host) const
{
    if (origin.empty()) {
        return false;
    }
    const std::string given = lowered(origin);
    if (std::find(m_allowed.begin(), m_allowed.end(), given) != m_allowed.end()) {
        return true;
    }
    // A Host with anything but a name, an address and a port in it cannot be the page's own.
    const bool plainHost = !host.empty() && std::all_of(host.begin(), host.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
    });
    if (!plainHost) {
        return false;
    }
    const std::string ownHost = lowered(host);
    return given == "http://" + ownHost || given == "https://" + ownHost;
}
