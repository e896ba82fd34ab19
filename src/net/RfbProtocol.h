#pragma once

#include <string>

// Sizes and fixed texts of the wire protocol. Integers on the wire are little-endian (util/WireBytes.h);
// bytes 1 to 3 of every typed message are written as zero and ignored on receipt.

constexpr int sz_rfbProtocolVersionMsg = 12;
// One encoded client record (RfbClientInfo).
constexpr int sz_rfbClientID = 40;

constexpr int rfbProtocolMajorVersion = 3;
constexpr int rfbProtocolMinorVersion = 8;
// The version the server offers, and a client answers to turn the extension on.
constexpr int rfbProtocolExtendedMinorVersion = 9;
constexpr const char* rfbProtocolVersionFormat = "RFB %03d.%03d\n";

// Every encoding and every receive buffer, on both sides, is this large; no message is longer.
constexpr int rfbMaxMessageSize = 10000;
// A chat payload (text and its zero) longer than this is consumed and dropped.
constexpr int rfbMaxChatPayload = 1000;
// Offset of the 32-bit payload length in every message that has a variable part.
constexpr int rfbPayloadLengthOffset = 4;

// Fixed headers of the typed messages, type byte included.
constexpr int sz_rfbPingMsg = 8;
constexpr int sz_rfbOkMsg = 8;
constexpr int sz_rfbClientIdentityHeader = 8;
constexpr int sz_rfbGameStateHeader = 23;
constexpr int sz_rfbCardMovedToHandMsg = 19;
constexpr int sz_rfbRequestRoomListHeader = 12;
constexpr int sz_rfbRoomListHeader = 12;
constexpr int sz_rfbRequestJoinRoomMsg = 16;
constexpr int sz_rfbClientListHeader = 12;
constexpr int sz_rfbChatHeader = 16;

// The extension's messages (docs/protocol.md).
constexpr int sz_rfbSeatToken = 32;
constexpr int sz_rfbReclaimSeatMsg = 8 + sz_rfbSeatToken;
constexpr int sz_rfbReclaimResultMsg = 12;
constexpr int sz_rfbSeatTokenMsg = 8 + sz_rfbSeatToken;
constexpr int sz_rfbCutAtPlaceMsg = 12;
constexpr int sz_rfbChatFromHeader = 36;
// The sender's name in rfbChatFrom, as wide as the name of the client record.
constexpr int sz_rfbChatFromName = 16;
constexpr int sz_rfbTurnLimitHeader = 12;
constexpr int sz_rfbTurnLimitEntry = 12;
constexpr int sz_rfbDealBytes = 32;
constexpr int sz_rfbDealCommitmentMsg = 16 + sz_rfbDealBytes;
constexpr int sz_rfbDealSeedHeader = 20 + sz_rfbDealBytes;
constexpr int sz_rfbDealCutEntry = 8;
// A deal has one cut for each seat; the rest of the room is for a count that is broken.
constexpr int rfbMaxDealCuts = 52;
constexpr int sz_rfbFriendTableMsg = 12;
constexpr int sz_rfbFriendCodeMsg = 24;
constexpr int sz_rfbJoinByCodeMsg = 16;
constexpr int sz_rfbJoinByCodeResultMsg = 16;
constexpr int sz_rfbRematchMsg = 12;
constexpr int sz_rfbMatchStateMsg = 40;
// The code field of rfbFriendCode and rfbJoinByCode: the code's letters, zero-filled.
constexpr int sz_rfbFriendCodeField = 8;
// A friend's table is found by a code of this many characters from this alphabet, which leaves
// out the letters and digits easily taken for one another (I, L, O, 0, 1).
constexpr int rfbFriendCodeLength = 5;
constexpr const char* rfbFriendCodeAlphabet = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
// Player keys: an Ed25519 public key names a player; the server's challenge is 32 fresh bytes.
constexpr int sz_rfbPlayerKey = 32;
constexpr int sz_rfbKeyChallenge = 32;
constexpr int sz_rfbKeySignature = 64;
constexpr int sz_rfbKeyChallengeMsg = 8 + sz_rfbKeyChallenge;
constexpr int sz_rfbKeyProofMsg = 8 + sz_rfbPlayerKey + sz_rfbKeySignature;
constexpr int sz_rfbKeyResultMsg = 12;
constexpr int sz_rfbLeaderboardRequestMsg = 8;
// rfbLeaderboard: 8 count, 12 the asker's own entry, then the entries.
constexpr int sz_rfbLeaderboardEntry = 36;
constexpr int sz_rfbLeaderboardHeader = 12 + sz_rfbLeaderboardEntry;
constexpr int sz_rfbLeaderboardName = 16;
constexpr int rfbMaxLeaderboardEntries = 100;
constexpr int sz_rfbDealRecordedMsg = 16;

// Many servers as one: a one-time ticket, and the longest server host name a redirect carries.
constexpr int sz_rfbTicket = 32;
constexpr int sz_rfbGoToServerHeader = 8 + sz_rfbTicket + 4;
constexpr int rfbMaxServerHostLength = 255;
constexpr int sz_rfbPresentTicketMsg = 8 + sz_rfbTicket;
constexpr int sz_rfbTicketResultMsg = 12;

// One room-list entry: id, number of clients, two zero-filled texts of 128 bytes.
constexpr int sz_rfbRoomEntry = 264;
constexpr int sz_rfbRoomText = 128;
// 12 + 37 x 264 fits the 10000-byte buffer, 38 entries do not.
constexpr int rfbMaxRoomsInList = 37;

// Join modes of rfbRequestJoinRoom.
constexpr int rfbJoinModeComputer = 0;
constexpr int rfbJoinModeNoSeat = 1;
constexpr int rfbJoinModeOpponent = 2;

// What a side's 12 version bytes say about the other.
enum class ProtocolVersion {
    // "RFB 003.008\n": the base protocol only.
    Base,
    // "RFB 003.009\n": the base protocol and the negotiated extension.
    Extended,
    // Anything else: a mismatch.
    Other,
};

class RfbProtocol {
public:
    // The 12 version bytes of the base protocol: "RFB 003.008\n", no terminating zero.
    static std::string versionMessage();
    // "RFB 003.009\n": what the server offers and an extended client answers with.
    static std::string extendedVersionMessage();
    // True when the 12 bytes at `received` equal the base version message.
    static bool isSameVersion(const char* received);
    static ProtocolVersion versionOf(const char* received);
};
