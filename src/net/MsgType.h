#pragma once

// The message type numbers, byte 0 of every message after the version text.
// 14, 20 and 21 are not assigned; nothing below 11 ever travels on the wire.
enum MsgType {
    // Never sent: the client reports a lost connection to its handler under this type.
    rfbSocketDisconnected = 10,
    rfbPing = 11,
    rfbClientIdentity = 12,
    rfbGameState = 13,
    rfbCardMovedToHand = 15,
    rfbOk = 16,
    rfbRequestRoomList = 17,
    rfbRoomList = 18,
    rfbRequestJoinRoom = 19,
    rfbClientList = 22,
    rfbChat = 23,

    // The negotiated extension (docs/protocol.md): only on a connection whose client answered the
    // extended version text, and never to or from any other.
    rfbReclaimSeat = 30,
    rfbReclaimResult = 31,
    rfbSeatToken = 32,
    rfbCutAtPlace = 33,
    rfbChatFrom = 34,
    rfbTurnLimit = 35,
    // Tables for a friend by code, and the rematch.
    rfbFriendTable = 36,
    rfbFriendCode = 37,
    rfbJoinByCode = 38,
    rfbJoinByCodeResult = 39,
    rfbRematch = 40,
    rfbMatchState = 41,
    // Checkable deals: a deal's commitment before it is seen, its seed once it is over.
    rfbDealCommitment = 42,
    rfbDealSeed = 43,
    // Player keys and records.
    rfbKeyChallenge = 44,
    rfbKeyProof = 45,
    rfbKeyResult = 46,
    rfbLeaderboardRequest = 47,
    rfbLeaderboard = 48,
    rfbDealRecorded = 49,

    // Many servers as one (docs/protocol.md, "Many servers"): extension only.
    rfbGoToServer = 50,
    rfbPresentTicket = 51,
    rfbTicketResult = 52,
};
