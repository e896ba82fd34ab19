/*
 * Checks a typed host name and port by their form alone, looking nothing up. The host check
 * answers with a text to show, the port check with the number or nothing.
 */
#include "app/ServerAddressCheck.h"

#include <cctype>

std::string ServerAddressCheck::hostProblem(std::string_view host)
{
    if (host.empty()) {
        return "";
    }
    if (host.size() > 253) {
        return kBadHost;
    }
    // Labels of 1 to 63 letters, digits and hyphens, no hyphen at either end, between dots.
    std::size_t start = 0;
    // "<=" gives a closing dot one more pass: "abc." leaves start at 4, equal to the size, and the
    // empty label is refused.
    while (start <= host.size()) {
        const std::size_t dot = host.find('.', start);
        const std::string_view label = host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') {
            return kBadHost;
        }
        for (const char c : label) {
            if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '-') {
                return kBadHost;
            }
        }
        if (dot == std::string_view::npos) {
            break;
        }
        start = dot + 1;
    }
    return "";
}

std::optional<int> ServerAddressCheck::port(std::string_view text)
{
    // Five digits reach 99999 at most, so value cannot overflow before the range check.
    if (text.empty() || text.size() > 5) {
        return std::nullopt;
    }
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 65535) {
        return std::nullopt;
    }
    return value;
}
