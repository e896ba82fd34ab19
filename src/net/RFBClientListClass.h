#pragma once

#include "net/RfbClientInfo.h"

#include <vector>

// The participants at one table, in the order they were added. Its encoding is the whole
// rfbClientList message: type 22, payload length 40 x count at offset 4, count at offset 8, then
// the count client records from offset 12.
class RFBClientListClass {
public:
    RFBClientListClass() = default;
    RFBClientListClass(const RFBClientListClass& other) = default;
    RFBClientListClass(RFBClientListClass&& other) noexcept = default;
    // Replaces every record with a fresh copy, so no record keeps the connection descriptor of
    // the one it replaces (an element-wise assignment would).
    RFBClientListClass& operator=(const RFBClientListClass& other);
    RFBClientListClass& operator=(RFBClientListClass&& other) noexcept = default;

    // Appends a copy (without its connection descriptor) and updates `count`.
    void addClient(const RfbClientInfo& client);

    // Writes the whole message and returns 12 + 40 x count. Returns -1 and writes nothing when
    // that would not fit `length` bytes (a 10000-byte buffer holds 249 records).
    int getInBuff(char* buffer, int length) const;
    // Replaces the list with the encoded one and returns 12 + 40 x count. A count that is
    // negative or whose records would run past `length` bytes: returns -1 and changes nothing.
    int parseFromBuff(const char* buffer, int length);

    // Always the number of records in `clients`.
    int count = 0;
    std::vector<RfbClientInfo> clients;
};
