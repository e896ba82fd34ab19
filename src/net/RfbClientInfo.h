#pragma once

// One participant: an id, a display name, a second identity text and a profile picture number.
// On the wire it is the 40-byte body of rfbClientIdentity and of each rfbClientList entry:
//   0: clientId (4, little-endian)   4: name (16)   20: fbid (19)   39: profilePicId (1)
// The texts are cut to their wire width and zero-filled; a 16-byte name has no terminating zero.
class RfbClientInfo {
public:
    static constexpr int kTextFieldSize = 128;
    static constexpr int kWireNameSize = 16;
    static constexpr int kWireFbidSize = 19;

    // Every field zero, texts empty, no connection.
    RfbClientInfo();
    // The server's record for a freshly accepted connection; the id is the socket number.
    explicit RfbClientInfo(int id);
    // Writes "RfbClientInfo::Name = <name>" to standard output. Each text is cut to fit its
    // 128-byte field (127 bytes and the terminating zero); a null text is taken as empty. Only
    // the low 8 bits of the picture number are kept.
    RfbClientInfo(int id, const char* name, const char* fbid, int profilePicId);
    // Copies and assignments carry id, texts and picture but never `socket`: a copy has no
    // connection, and an assigned record keeps its own.
    RfbClientInfo(const RfbClientInfo& other);
    RfbClientInfo& operator=(const RfbClientInfo& other);

    // Writes the 40-byte encoding at `buffer`, which must hold 40 bytes, and returns 40.
    int getInBuff(char* buffer, int length) const;
    // Reads 40 bytes into id, texts and picture and returns 40; `socket` is left as it was.
    // Fewer than 40 bytes given: returns -1 and changes nothing.
    int parseFromBuff(const char* buffer, int length);

    int clientId;
    char name[kTextFieldSize];
    char fbid[kTextFieldSize];
    unsigned char profilePicId;
    // Server side only: the descriptor of this participant's connection, -1 for none.
    int socket;
};
