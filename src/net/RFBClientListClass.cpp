/*
 * Keeps the participant list and converts it to and from one message: a header, then fixed-size
 * records that RfbClientInfo writes and reads itself. Both directions work out the full size first
 * and refuse before touching their target. Adding, copy assignment and parsing each set count
 * along with the vector.
 */
#include "net/RFBClientListClass.h"

#include "net/MsgType.h"
#include "net/RfbProtocol.h"
#include "util/WireBytes.h"

#include <cstdint>
#include <cstring>

void RFBClientListClass::addClient(const RfbClientInfo& client)
{
    clients.push_back(client);
    count = static_cast<int>(clients.size());
}

RFBClientListClass& RFBClientListClass::operator=(const RFBClientListClass& other)
{
    if (this != &other) {
        // The copy constructor builds these records and leaves socket at -1; the old list stays
        // intact until the copies are complete.
        std::vector<RfbClientInfo> copies(other.clients.begin(), other.clients.end());
        clients = std::move(copies);
        count = static_cast<int>(clients.size());
    }
    return *this;
}

int RFBClientListClass::getInBuff(char* buffer, int length) const
{
    // Summed in 64 bits so that a long list cannot wrap around and pass the length test. For
    // example, 249 records need 12 + 40 x 249 = 9972 bytes.
    std::int64_t total =
        sz_rfbClientListHeader + std::int64_t{sz_rfbClientID} * static_cast<std::int64_t>(clients.size());
    if (buffer == nullptr || total > length) {
        return -1;
    }
    std::memset(buffer, 0, sz_rfbClientListHeader);
    buffer[0] = static_cast<char>(rfbClientList);
    WireBytes::putInt32(buffer + 4, static_cast<std::int32_t>(total - sz_rfbClientListHeader));
    WireBytes::putInt32(buffer + 8, static_cast<std::int32_t>(clients.size()));
    char* at = buffer + sz_rfbClientListHeader;
    for (const RfbClientInfo& c : clients) {
        at += c.getInBuff(at, sz_rfbClientID);
    }
    return static_cast<int>(total);
}

int RFBClientListClass::parseFromBuff(const char* buffer, int length)
{
    if (buffer == nullptr || length < sz_rfbClientListHeader) {
        return -1;
    }
    std::int32_t n = WireBytes::getInt32(buffer + 8);
    if (n < 0) {
        return -1;
    }
    std::int64_t total = sz_rfbClientListHeader + std::int64_t{sz_rfbClientID} * n;
    if (total > length) {
        return -1;
    }
    // Allocated only once the records are known to fit the given bytes, so a huge count is refused
    // without claiming memory for it.
    std::vector<RfbClientInfo> parsed(static_cast<std::size_t>(n));
    const char* at = buffer + sz_rfbClientListHeader;
    for (RfbClientInfo& c : parsed) {
        at += c.parseFromBuff(at, sz_rfbClientID);
    }
    clients = std::move(parsed);
    count = n;
    return static_cast<int>(total);
}
