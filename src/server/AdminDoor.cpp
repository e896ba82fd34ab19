#include "server/AdminDoor.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>

namespace {

std::string lowered(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

bool sameText(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && lowered(a) == lowered(b);
}

bool isPort(std::string_view text)
{
    return !text.empty() && text.size() <= 5 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// The host of a `Host` value with its port taken off ("[::1]" of "[::1]:8080"), or empty when the
// value is not a host with an optional decimal port.
std::string_view hostPart(std::string_view value)
{
    std::size_t end = 0;
    if (!value.empty() && value.front() == '[') {
        end = value.find(']');
        if (end == std::string_view::npos) {
            return {};
        }
        ++end;
    } else {
        end = std::min(value.find(':'), value.size());
    }
    if (end == 0) {
        return {};
    }
    const std::string_view rest = value.substr(end);
    if (!rest.empty() && !(rest.front() == ':' && isPort(rest.substr(1)))) {
        return {};
    }
    return value.substr(0, end);
}

// Whether `host` is an address literal other than the unspecified one (0.0.0.0, [::]).
bool isSpecificAddress(std::string_view host)
{
    unsigned char bytes[16] = {};
    std::string text(host);
    bool v4 = false;
    if (text.size() > 2 && text.front() == '[' && text.back() == ']') {
        text = text.substr(1, text.size() - 2);
        if (inet_pton(AF_INET6, text.c_str(), bytes) != 1) {
            return false;
        }
    } else if (inet_pton(AF_INET, text.c_str(), bytes) == 1) {
        v4 = true;
    } else {
        return false;
    }
    return !std::all_of(bytes, bytes + (v4 ? 4 : 16), [](unsigned char b) { return b == 0; });
}

// Whether a page at `url` is the interface at `ownHost` itself: "http://" and the host, then the
// end or, for a full address (a referrer), its path, query or fragment.
bool isOwnAddress(std::string_view url, std::string_view ownHost, bool fullAddress)
{
    constexpr std::string_view kScheme = "http://";
    if (url.size() < kScheme.size() || !sameText(url.substr(0, kScheme.size()), kScheme)) {
        return false;
    }
    const std::string_view rest = url.substr(kScheme.size());
    const std::size_t end = fullAddress ? std::min(rest.find_first_of("/?#"), rest.size()) : rest.size();
    return sameText(rest.substr(0, end), ownHost);
}

} // namespace

AdminDoor::AdminDoor(std::string listenAddress, IsMachineAddress isMachineAddress)
    : m_isMachineAddress(std::move(isMachineAddress))
{
    const std::string address = lowered(listenAddress);
    m_listensEverywhere = address.empty() || address == "0.0.0.0" || address == "::" || address == "[::]";
    if (!m_listensEverywhere) {
        const bool bareIpv6 = address.find(':') != std::string::npos && address.front() != '[';
        m_listenHost = bareIpv6 ? "[" + address + "]" : address;
    }
}

bool AdminDoor::isOwnHost(std::string_view hostHeader) const
{
    const std::string host = lowered(hostPart(hostHeader));
    if (host.empty()) {
        return false;
    }
    if (host == "localhost" || host == "127.0.0.1" || host == "[::1]") {
        return true;
    }
    return m_listensEverywhere ? isSpecificAddress(host) && m_isMachineAddress(host) : host == m_listenHost;
}

bool AdminDoor::admits(const std::vector<HttpHeader>& headers) const
{
    std::vector<std::string_view> hosts;
    for (const HttpHeader& header : headers) {
        if (sameText(header.name, "Host")) {
            hosts.push_back(header.value);
        }
    }
    // Two Host headers leave it open which one names the interface.
    if (hosts.size() > 1 || (hosts.size() == 1 && !isOwnHost(hosts.front()))) {
        return false;
    }
    for (const HttpHeader& header : headers) {
        const bool origin = sameText(header.name, "Origin");
        const bool referer = sameText(header.name, "Referer");
        if ((origin || referer) && (hosts.empty() || !isOwnAddress(header.value, hosts.front(), referer))) {
            return false;
        }
        if (sameText(header.name, "Sec-Fetch-Site") && !sameText(header.value, "none")) {
            return false;
        }
    }
    return true;
}
