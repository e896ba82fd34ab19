#pragma once

#include "model/RFBGameStateClass.h"
#include "net/MsgType.h"
#include "net/RFBClientListClass.h"
#include "net/RfbChatMsgClass.h"
#include "net/RfbClientInfo.h"
#include "net/RfbProtocol.h"

#include <array>
#include <string>
#include <variant>
#include <vector>

// The typed records of every message that travels on the wire, base protocol and negotiated
// extension (docs/protocol.md). Each record is also its message type's row of the one table:
// its type byte, the name the log lines and metric labels use, its size rule (fixed header,
// whether a payload length stands at offset 4, the largest payload it may carry) and which way it
// travels. MessageCodec builds the table from these rows and encodes and decodes the records;
// nothing else writes or reads wire offsets.

// Which way a message type travels.
enum class MessageWay { ToServer, ToClient, Both };

// A record's row of the table, written inside the record: its type byte, its name, its fixed
// header (type byte included), whether a payload length stands at offset 4, the largest payload it
// may carry (a larger one is read and dropped), which way it travels, and whether it belongs to
// the negotiated extension (only on a connection whose client answered the extended version text).
#define RFB_MESSAGE_ROW(type, name, headerSize, hasPayload, maxPayload, way, extension)                                \
    static constexpr MsgType kType = type;                                                                             \
    static constexpr const char* kName = name;                                                                         \
    static constexpr int kHeaderSize = headerSize;                                                                     \
    static constexpr bool kHasPayload = hasPayload;                                                                    \
    static constexpr int kMaxPayload = maxPayload;                                                                     \
    static constexpr MessageWay kWay = way;                                                                            \
    static constexpr bool kExtension = extension

// rfbPing: 8 bytes, nothing but the type.
struct RfbPingMsg {
    RFB_MESSAGE_ROW(rfbPing, "rfbPing", sz_rfbPingMsg, false, 0, MessageWay::Both, false);
};

// rfbClientIdentity: the 8-byte header (length 40), then one 40-byte client record. From the
// server, the record carries the id it gave the connection.
struct RfbClientIdentityMsg {
    RFB_MESSAGE_ROW(rfbClientIdentity, "rfbClientIdentity", sz_rfbClientIdentityHeader, true, rfbMaxMessageSize, MessageWay::Both, false);
    RfbClientInfo client;
};

// rfbGameState: the whole game-state record; its own encoding writes the 23-byte header.
struct RfbGameStateMsg {
    RFB_MESSAGE_ROW(rfbGameState, "rfbGameState", sz_rfbGameStateHeader, true, rfbMaxMessageSize, MessageWay::ToClient, false);
    RFBGameStateClass state;
};

// rfbCardMovedToHand: 8 source hand, 12 target hand, 16 card id (its low 8 bits travel),
// 17 face up for everybody, 18 face up for the owner.
struct RfbCardMovedMsg {
    RFB_MESSAGE_ROW(rfbCardMovedToHand, "rfbCardMovedToHand", sz_rfbCardMovedToHandMsg, false, 0, MessageWay::ToServer, false);
    int fromHandId = 0;
    int toHandId = 0;
    int cardId = 0;
    bool faceUpForAll = false;
    bool faceUpForOwner = false;
};

// rfbOk: 8 bytes; the player confirmed what the table shows.
struct RfbOkMsg {
    RFB_MESSAGE_ROW(rfbOk, "rfbOk", sz_rfbOkMsg, false, 0, MessageWay::ToServer, false);
};

// rfbRequestRoomList: a 12-byte header; a payload is read and ignored, and never written.
struct RfbRequestRoomListMsg {
    RFB_MESSAGE_ROW(rfbRequestRoomList, "rfbRequestRoomList", sz_rfbRequestRoomListHeader, true, rfbMaxMessageSize, MessageWay::ToServer, false);
};

// One 264-byte entry of rfbRoomList: id, number of clients, two texts zero-filled to 128 bytes.
struct RfbRoomEntry {
    int roomId = 0;
    int numClients = 0;
    std::string text1;
    std::string text2;
};

// rfbRoomList: count at 8, then the entries. At most 37 travel (12 + 37 x 264 fits the buffer);
// texts longer than 128 bytes are cut.
struct RfbRoomListMsg {
    RFB_MESSAGE_ROW(rfbRoomList, "rfbRoomList", sz_rfbRoomListHeader, true, rfbMaxMessageSize, MessageWay::ToClient, false);
    std::vector<RfbRoomEntry> rooms;
};

// rfbRequestJoinRoom: 8 join mode (rfbJoinMode*), 12 wanted room id (0: any).
struct RfbRequestJoinRoomMsg {
    RFB_MESSAGE_ROW(rfbRequestJoinRoom, "rfbRequestJoinRoom", sz_rfbRequestJoinRoomMsg, false, 0, MessageWay::ToServer, false);
    int mode = 0;
    int roomId = 0;
};

// rfbClientList: the participants at one table; the list's own encoding writes the header.
struct RfbClientListMsg {
    RFB_MESSAGE_ROW(rfbClientList, "rfbClientList", sz_rfbClientListHeader, true, rfbMaxMessageSize, MessageWay::ToClient, false);
    RFBClientListClass list;
};

// rfbChat: one chat line; the line's own encoding writes the header. A payload over 1000 bytes is
// read and dropped.
struct RfbChatMsg {
    RFB_MESSAGE_ROW(rfbChat, "rfbChat", sz_rfbChatHeader, true, rfbMaxChatPayload, MessageWay::Both, false);
    RfbChatMsgClass line;
};

// The random bytes that name one held seat for one person: a secret, never logged.
using RfbSeatToken = std::array<unsigned char, sz_rfbSeatToken>;

// The answer to rfbReclaimSeat, at offset 8 of rfbReclaimResult.
enum class RfbReclaimResult {
    // Unknown, spent or expired: the seat was not kept. Also what any unknown number reads as.
    NotKept = 0,
    // The seat is the sender's again; a new token follows.
    GivenBack = 1,
    // The seat's earlier connection is still live; the token stays good for a later try.
    StillConnected = 2,
    // The sender has not identified itself or is seated already; nothing changed.
    NotFromHere = 3,
};

// The sender id of a chat line from the server's operator.
constexpr int rfbChatFromOperator = -1;

// One seat the game waits on, in rfbTurnLimit.
struct RfbTurnLimitEntry {
    int seatId = 0;
    int secondsLeft = 0;
    int limitSeconds = 0;

    bool operator==(const RfbTurnLimitEntry&) const = default;
};

// rfbReclaimSeat: a seat token at 8.
struct RfbReclaimSeatMsg {
    RFB_MESSAGE_ROW(rfbReclaimSeat, "rfbReclaimSeat", sz_rfbReclaimSeatMsg, false, 0, MessageWay::ToServer, true);
    RfbSeatToken token{};
};

// rfbReclaimResult: the answer at 8.
struct RfbReclaimResultMsg {
    RFB_MESSAGE_ROW(rfbReclaimResult, "rfbReclaimResult", sz_rfbReclaimResultMsg, false, 0, MessageWay::ToClient, true);
    RfbReclaimResult result = RfbReclaimResult::NotKept;
};

// rfbSeatToken: a fresh seat token at 8 for the person who just took the seat.
struct RfbSeatTokenMsg {
    RFB_MESSAGE_ROW(rfbSeatToken, "rfbSeatToken", sz_rfbSeatTokenMsg, false, 0, MessageWay::ToClient, true);
    RfbSeatToken token{};
};

// rfbCutAtPlace: the place in the spread deck at 8.
struct RfbCutAtPlaceMsg {
    RFB_MESSAGE_ROW(rfbCutAtPlace, "rfbCutAtPlace", sz_rfbCutAtPlaceMsg, false, 0, MessageWay::ToServer, true);
    int place = 0;
};

// rfbChatFrom: 8 word1, 12 word2, 16 sender id, 20 sender name (16 bytes), 36 the text and a zero.
// A text longer than a reader takes (999 bytes and its zero) is cut on writing, never dropped.
struct RfbChatFromMsg {
    RFB_MESSAGE_ROW(rfbChatFrom, "rfbChatFrom", sz_rfbChatFromHeader, true, rfbMaxChatPayload, MessageWay::ToClient, true);
    int word1 = 0;
    int word2 = 0;
    int senderId = rfbChatFromOperator;
    std::string senderName;
    std::string text;
};

// rfbTurnLimit: count at 8, then 12 bytes a seat: seat id, seconds left, the limit.
struct RfbTurnLimitMsg {
    RFB_MESSAGE_ROW(rfbTurnLimit, "rfbTurnLimit", sz_rfbTurnLimitHeader, true, rfbMaxMessageSize, MessageWay::ToClient, true);
    std::vector<RfbTurnLimitEntry> entries;
};

// A one-time ticket that lets its holder into another server of the same cluster: a secret,
// never logged.
using RfbTicket = std::array<unsigned char, sz_rfbTicket>;

// The answer to rfbPresentTicket, at offset 8 of rfbTicketResult.
enum class RfbTicketResult {
    // Unknown, spent, expired or for another server. Also what any unknown number reads as.
    Refused = 0,
    // Seated: the seat token, game state and client list follow.
    Seated = 1,
    // The servers cannot reach each other just now; join here as usual.
    Unavailable = 2,
    // The sender has not identified itself or is seated already; nothing changed.
    NotFromHere = 3,
};

// rfbGoToServer: 4 the host's length, 8 a ticket, 40 the port, 44 the host (no zero).
struct RfbGoToServerMsg {
    RFB_MESSAGE_ROW(rfbGoToServer, "rfbGoToServer", sz_rfbGoToServerHeader, true, rfbMaxServerHostLength, MessageWay::ToClient, true);
    RfbTicket ticket{};
    int port = 0;
    std::string host;
};

// rfbPresentTicket: a ticket at 8, sent in place of the join on the server named.
struct RfbPresentTicketMsg {
    RFB_MESSAGE_ROW(rfbPresentTicket, "rfbPresentTicket", sz_rfbPresentTicketMsg, false, 0, MessageWay::ToServer, true);
    RfbTicket ticket{};
};

// rfbTicketResult: the answer at 8.
struct RfbTicketResultMsg {
    RFB_MESSAGE_ROW(rfbTicketResult, "rfbTicketResult", sz_rfbTicketResultMsg, false, 0, MessageWay::ToClient, true);
    RfbTicketResult result = RfbTicketResult::Refused;
};

// What rfbFriendTable asks for, at its offset 8.
enum class RfbFriendTableAction {
    // A table that waits for one friend, and its code; asked again at one's own table whose code
    // ended, a new code for it.
    Open = 1,
    // Leave the table before the friend came.
    Cancel = 2,
    // The code ends and the computer takes the seat.
    PlayComputer = 3,
};

// How a friend's code stands, at offset 8 of rfbFriendCode.
enum class RfbFriendCodeState {
    Open = 1,
    // Its time ran out before anybody gave it; the table still waits for its creator's choice.
    Expired = 2,
    // The friend gave it and sat down.
    Joined = 3,
    // The creator cancelled or chose the computer. Also what any unknown number reads as.
    Closed = 4,
};

// The answer to rfbJoinByCode, at offset 8 of rfbJoinByCodeResult.
enum class RfbJoinByCodeResult {
    // Seated at the friend's table; its game state and client list follow.
    Joined = 1,
    // No table has or had that code. Also what any unknown number reads as.
    Wrong = 2,
    // The code's time ran out, or its table was cancelled.
    Expired = 3,
    // Somebody gave the code already.
    Used = 4,
    // Too many codes that led nowhere: the seconds at offset 12 must pass first.
    TooManyTries = 5,
    // Not identified, or seated already; nothing changed.
    NotFromHere = 6,
};

// How the match at a table between two people stands, at offset 8 of rfbMatchState.
enum class RfbMatchStage {
    // A game is under way; the games won so far.
    Playing = 0,
    // A game ended: each may ask for another within the seconds left.
    Asking = 1,
    // No rematch: the table is closed and nobody sits at it any more.
    Ended = 2,
};

// One seat of rfbMatchState.
struct RfbMatchSeat {
    int seatId = 0;
    int gamesWon = 0;
    bool asked = false;

    bool operator==(const RfbMatchSeat&) const = default;
};

// rfbFriendTable: what is asked at 8.
struct RfbFriendTableMsg {
    RFB_MESSAGE_ROW(rfbFriendTable, "rfbFriendTable", sz_rfbFriendTableMsg, false, 0, MessageWay::ToServer, true);
    RfbFriendTableAction action = RfbFriendTableAction::Open;
};

// rfbFriendCode: 8 its state, 12 seconds left while open, 16 the code (8 bytes, zero-filled).
struct RfbFriendCodeMsg {
    RFB_MESSAGE_ROW(rfbFriendCode, "rfbFriendCode", sz_rfbFriendCodeMsg, false, 0, MessageWay::ToClient, true);
    RfbFriendCodeState state = RfbFriendCodeState::Open;
    int secondsLeft = 0;
    std::string code;
};

// rfbJoinByCode: the code at 8 (8 bytes, zero-filled).
struct RfbJoinByCodeMsg {
    RFB_MESSAGE_ROW(rfbJoinByCode, "rfbJoinByCode", sz_rfbJoinByCodeMsg, false, 0, MessageWay::ToServer, true);
    std::string code;
};

// rfbJoinByCodeResult: 8 the answer, 12 the seconds to wait before the next try (TooManyTries).
struct RfbJoinByCodeResultMsg {
    RFB_MESSAGE_ROW(rfbJoinByCodeResult, "rfbJoinByCodeResult", sz_rfbJoinByCodeResultMsg, false, 0, MessageWay::ToClient, true);
    RfbJoinByCodeResult result = RfbJoinByCodeResult::Wrong;
    int waitSeconds = 0;
};

// rfbRematch: at 8, 1 for another game (against the computer: at once), 0 for none.
struct RfbRematchMsg {
    RFB_MESSAGE_ROW(rfbRematch, "rfbRematch", sz_rfbRematchMsg, false, 0, MessageWay::ToServer, true);
    bool again = true;
};

// rfbMatchState: 8 the stage, 12 seconds left to ask, then two seats of 12 bytes at 16 and 28:
// seat id, games won, asked (0 or 1).
struct RfbMatchStateMsg {
    RFB_MESSAGE_ROW(rfbMatchState, "rfbMatchState", sz_rfbMatchStateMsg, false, 0, MessageWay::ToClient, true);
    RfbMatchStage stage = RfbMatchStage::Playing;
    int secondsLeft = 0;
    std::array<RfbMatchSeat, 2> seats{};
};

// The 32 bytes of a deal's commitment (SHA-256 of its seed) or of its seed (model/DealShuffle.h).
using RfbDealBytes = std::array<unsigned char, sz_rfbDealBytes>;

// rfbDealCommitment: 8 room id, 12 deal number, 16 the commitment.
struct RfbDealCommitmentMsg {
    RFB_MESSAGE_ROW(rfbDealCommitment, "rfbDealCommitment", sz_rfbDealCommitmentMsg, false, 0, MessageWay::ToClient, true);
    int roomId = 0;
    int dealNumber = 0;
    RfbDealBytes commitment{};
};

// One cut for the deal in rfbDealSeed: the seat's hand id, the place in the spread deck.
struct RfbDealCut {
    int seatId = 0;
    int place = 0;

    bool operator==(const RfbDealCut&) const = default;
};

// rfbDealSeed: 8 room id, 12 deal number, 16 the seed, 48 count, then 8 bytes a cut: seat id, place.
struct RfbDealSeedMsg {
    RFB_MESSAGE_ROW(rfbDealSeed, "rfbDealSeed", sz_rfbDealSeedHeader, true, rfbMaxDealCuts * sz_rfbDealCutEntry, MessageWay::ToClient, true);
    int roomId = 0;
    int dealNumber = 0;
    RfbDealBytes seed{};
    std::vector<RfbDealCut> cuts;
};

// A player's public key, the server's challenge and the proof made with the key over it.
using RfbPlayerKey = std::array<unsigned char, sz_rfbPlayerKey>;
using RfbKeyChallengeBytes = std::array<unsigned char, sz_rfbKeyChallenge>;
using RfbKeySignature = std::array<unsigned char, sz_rfbKeySignature>;

// The answer to rfbKeyProof, at offset 8 of rfbKeyResult.
enum class RfbKeyResult {
    // The proof does not verify: a wrong key, a wrong signature, or a challenge of another
    // connection. Also what any unknown number reads as.
    WrongProof = 0,
    // The connection plays as the key's player from now on.
    Accepted = 1,
    // No challenge is open on this connection: none was asked for, or it was answered already.
    NoChallenge = 2,
    // The connection has proved a key already; nothing changed.
    AlreadyKnown = 3,
    // This server keeps no records (the app's own server); the connection plays unrecorded.
    NoRecords = 4,
};

// rfbKeyChallenge: to the server, a request for a challenge (bytes 8-39 zero); from the server,
// the challenge at 8.
struct RfbKeyChallengeMsg {
    RFB_MESSAGE_ROW(rfbKeyChallenge, "rfbKeyChallenge", sz_rfbKeyChallengeMsg, false, 0, MessageWay::Both, true);
    RfbKeyChallengeBytes challenge{};
};

// rfbKeyProof: the public key at 8, the signature over the challenge at 40.
struct RfbKeyProofMsg {
    RFB_MESSAGE_ROW(rfbKeyProof, "rfbKeyProof", sz_rfbKeyProofMsg, false, 0, MessageWay::ToServer, true);
    RfbPlayerKey publicKey{};
    RfbKeySignature signature{};
};

// rfbKeyResult: the answer at 8.
struct RfbKeyResultMsg {
    RFB_MESSAGE_ROW(rfbKeyResult, "rfbKeyResult", sz_rfbKeyResultMsg, false, 0, MessageWay::ToClient, true);
    RfbKeyResult result = RfbKeyResult::WrongProof;
};

// rfbLeaderboardRequest: 8 bytes.
struct RfbLeaderboardRequestMsg {
    RFB_MESSAGE_ROW(rfbLeaderboardRequest, "rfbLeaderboardRequest", sz_rfbLeaderboardRequestMsg, false, 0, MessageWay::ToServer, true);
};

// One player of the leaderboard: 0 rank (1 the best; 0 not ranked), 4 rating, 8 rating
// deviation (both rounded), 12 games rated, 16 games won of them, 20 the name (16 bytes).
struct RfbLeaderboardEntry {
    int rank = 0;
    int rating = 0;
    int deviation = 0;
    int games = 0;
    int wins = 0;
    std::string name;

    bool operator==(const RfbLeaderboardEntry&) const = default;
};

// rfbLeaderboard: count at 8, the asker's own entry at 12, then up to 100 entries, best first.
struct RfbLeaderboardMsg {
    RFB_MESSAGE_ROW(rfbLeaderboard, "rfbLeaderboard", sz_rfbLeaderboardHeader, true, rfbMaxMessageSize, MessageWay::ToClient, true);
    RfbLeaderboardEntry own;
    std::vector<RfbLeaderboardEntry> entries;
};

// rfbDealRecorded: 8 the server's game number, 12 the deal's number in that game (1 the first).
// Sent once the deal is in the database for good.
struct RfbDealRecordedMsg {
    RFB_MESSAGE_ROW(rfbDealRecorded, "rfbDealRecorded", sz_rfbDealRecordedMsg, false, 0, MessageWay::ToClient, true);
    int gameNumber = 0;
    int dealNumber = 0;
};

// One decoded message of any type. The order of the alternatives is the order of the table.
using RfbMessage = std::variant<RfbPingMsg, RfbClientIdentityMsg, RfbGameStateMsg, RfbCardMovedMsg, RfbOkMsg,
                                RfbRequestRoomListMsg, RfbRoomListMsg, RfbRequestJoinRoomMsg, RfbClientListMsg,
                                RfbChatMsg, RfbReclaimSeatMsg, RfbReclaimResultMsg, RfbSeatTokenMsg, RfbCutAtPlaceMsg,
                                RfbChatFromMsg, RfbTurnLimitMsg, RfbFriendTableMsg, RfbFriendCodeMsg,
                                RfbJoinByCodeMsg, RfbJoinByCodeResultMsg, RfbRematchMsg, RfbMatchStateMsg,
                                RfbDealCommitmentMsg, RfbDealSeedMsg, RfbKeyChallengeMsg, RfbKeyProofMsg,
                                RfbKeyResultMsg, RfbLeaderboardRequestMsg, RfbLeaderboardMsg, RfbDealRecordedMsg,
                                RfbGoToServerMsg, RfbPresentTicketMsg, RfbTicketResultMsg>;

// The type byte of a decoded message.
inline MsgType typeOf(const RfbMessage& message)
{
    return std::visit([](const auto& m) { return std::decay_t<decltype(m)>::kType; }, message);
}
