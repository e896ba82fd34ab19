/*
 * Parses the literal into raw address bytes and compares them with each network interface's
 * address of the same family. Text that does not parse, or a failed interface lookup, gives false.
 */
#include "server/MachineAddresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <cstring>
#include <memory>
#include <string>

bool isThisMachinesAddress(std::string_view literal)
{
    std::string text(literal);
    int family = AF_INET;
    // Brackets choose IPv6. Without them the text is parsed as IPv4, so a bare IPv6 address is
    // refused.
    if (text.size() > 2 && text.front() == '[' && text.back() == ']') {
        text = text.substr(1, text.size() - 2);
        family = AF_INET6;
    }
    unsigned char wanted[16] = {};
    if (inet_pton(family, text.c_str(), wanted) != 1) {
        return false;
    }
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return false;
    }
    const std::unique_ptr<ifaddrs, void (*)(ifaddrs*)> owned(list, freeifaddrs);
    for (const ifaddrs* it = list; it != nullptr; it = it->ifa_next) {
        // getifaddrs may list an interface without an address, so the pointer is checked before
        // its family is read.
        if (it->ifa_addr == nullptr || it->ifa_addr->sa_family != family) {
            continue;
        }
        const void* bytes = family == AF_INET
                                ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(it->ifa_addr)->sin_addr)
                                : static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(it->ifa_addr)->sin6_addr);
        // Comparing bytes rather than text lets different spellings of one IPv6 address match.
        if (std::memcmp(bytes, wanted, family == AF_INET ? 4 : 16) == 0) {
            return true;
        }
    }
    return false;
}
