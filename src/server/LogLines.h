#pragma once

// The server's log texts that operators and their tools know by heart: each is written here once,
// word for word (typos included), and logged at the level its comment gives. Lines of our own
// that name a client or a room are built where they are logged.
namespace LogLines {

// Starting (level 2 unless said otherwise).
constexpr const char* kRule = "------------------------";
constexpr const char* kRuleEnd = "------------------------\n";
constexpr const char* kBindError = "error while Bind()"; // level 1
constexpr const char* kStarted = "Server Started running on 5001";
constexpr const char* kThreadCreated = "\n Thread created successfully\n"; // level 3
constexpr const char* kThreadNotCreated = "\ncan't create thread";        // level 3

// Accepting and the handshake (level 3 unless said otherwise).
constexpr const char* kBeforeAccept = "before accept";
constexpr const char* kAcceptError = "ERROR on accept";
constexpr const char* kNewConnection = "New socket connection";
constexpr const char* kAfterAccept = "after accept";
constexpr const char* kVersionsDiffer = "*******Protocol versions are different*********";
constexpr const char* kVersionLate = "*******************Caught an Exception acceptThreadLooop*************"; // level 1
constexpr const char* kAfterVersion = "SocketClient::readThreadLoop:: after sz_rfbProtocolVersionMsg";
constexpr const char* kReadFailedInVersion =
    "SocketClient::readThreadLooop::Caught an Exception while reaading sz_rfbProtocolVersionMsg";
constexpr const char* kReadFailed = "SocketClient::readThreadLooop::Caught an Exception";
constexpr const char* kAfterClose = "SocketClient::readThreadLooop::after close";
// Followed by the message's name and " start" or " end".
constexpr const char* kReaderPrefix = "SocketClient::readThreadLooop::";
constexpr const char* kUnknownType = "SocketClient::readThreadLooop::got default message"; // level 1
constexpr const char* kClosingSocket = "closing socket\n";

// A pass of the loop (level 3).
constexpr const char* kPassStart = "readThreadLoop::starting of while in readthreadloop";
constexpr const char* kBeforeLock = "readThreadLoop:: before taking lock";
constexpr const char* kBeforePeriodicCheck = "readThreadLoop:: before calling periodiccheck";
constexpr const char* kAfterPeriodicCheck = "readThreadLoop:: after calling periodiccheck";
constexpr const char* kSendFailedClosing = "readThreadLoop*******************Exception:closing socket*************";
constexpr const char* kBeforePinging = "periodicCheck:: before pinging";
constexpr const char* kAfterPinging = "periodicCheck:: after pinging";
constexpr const char* kPingTimeout = "Ping Time..";

// Messages (level 3 unless said otherwise).
constexpr const char* kGotPing = "readThreadLoop:: got rfbPing";
constexpr const char* kGotPingEnd = "readThreadLoop:: got rfbPing before break;";
constexpr const char* kIdentityEnd = "readThreadLoop::rfbClientIdentity:: before break;";
constexpr const char* kBeforeAssign = "readThreadLoop::rfbClientIdentity:: before Assign ClientId ";
constexpr const char* kAfterAssign = "readThreadLoop::rfbClientIdentity:: after Assign ClientId ";
constexpr const char* kSecondIdentity = "ERROR::shit happened!"; // level 1
constexpr const char* kBeforeIdentityHeader = "before sending rfbClientIdentity";
constexpr const char* kAfterIdentityHeader = "after sending rfbClientIdentity";
constexpr const char* kBeforeIdentityRecord = "before sending clientIdStruct";
constexpr const char* kAfterIdentityRecord = "after sending clientIdStruct";
constexpr const char* kCardMoved = "readThreadLoop::rfbCardMovedToHand";
constexpr const char* kCardMovedUnknown = "UnExp behav :case rfbCardMovedToHand:cliend not in socketClientIdMap";
constexpr const char* kCardMovedEnd = "readThreadLoop::rfbCardMovedToHand before break";
constexpr const char* kOk = "readThreadLoop::rfbOk";
constexpr const char* kOkEnd = "readThreadLoop::rfbOk::before break";
constexpr const char* kRoomList = "readThreadLoop::rfbRequestRoomList::";
constexpr const char* kBeforeRoomList = "before sending roomlist";
constexpr const char* kRoomListEnd = "readThreadLoop::rfbRequestRoomList:: before break";
constexpr const char* kJoin = "readThreadLoop::rfbRequestJoinRoom::";
constexpr const char* kJoinUnknown = "ERROR : rfbRequestJoinRoom :Unexpected behavior:not found in socketClientIdMap";
constexpr const char* kJoiningAs = "***Joining As ***";
constexpr const char* kJoinEnd = "readThreadLoop::rfbRequestJoinRoom::before break";
constexpr const char* kChat = "readThreadLoop::rfbChat::before";
constexpr const char* kChatEnd = "readThreadLoop::rfbChat::before break";

// Rooms and broadcasts (level 3).
constexpr const char* kBeforeShouldAddBot = "periodicCheck:: before shouldAddBot";
constexpr const char* kAfterShouldAddBot = "periodicCheck:: after shouldAddBot";
constexpr const char* kAfterClientListPending = "periodicCheck:: after getClListBroadcastPending";
constexpr const char* kAfterStatePending = "periodicCheck:: after getGSBroadCastPending";
constexpr const char* kAfterRoomCheck = "periodicCheck:: after broadCastGameStateInRoom";
constexpr const char* kAddedToRoom = "***Added the player into existing room**";
constexpr const char* kBroadcastStart = "before sending broadCastBufferInRoom";
constexpr const char* kBroadcastPlayers = "after sending broadCastBufferInRoom m_players";
constexpr const char* kBroadcastSpectators = "after sending broadCastBufferInRoom m_spectators";
constexpr const char* kBroadcastEnd = "GameServer::broadCastBufferInRoom end";
constexpr const char* kStateStart = "periodicCheck::broadCastGameStateInRoom::start";
constexpr const char* kStateEnd = "periodicCheck::broadCastGameStateInRoom::end";
constexpr const char* kListStart = "periodicCheck::broadCastClientListInRoom::start";
constexpr const char* kListPlayers = "periodicCheck::broadCastClientListInRoom::m_players";
constexpr const char* kListWaiting = "periodicCheck::broadCastClientListInRoom::m_waitingPlayers";
constexpr const char* kListBots = "periodicCheck::broadCastClientListInRoom::m_bots";
constexpr const char* kListEnd = "periodicCheck::broadCastClientListInRoom::end";
constexpr const char* kChatStart = "periodicCheck::broadCastChatInRoom::start";
constexpr const char* kChatDone = "periodicCheck::broadCastChatInRoom::end";

// Closing a client (level 2).
constexpr const char* kClosingClient = "**********actionOnSocketClose*************";
constexpr const char* kSocketsRemaining = "Number of sockets remaining";

// Limits (level 2): operators watch for these two as they stand.
constexpr const char* kRefusedAtCap = "Connection refused: max_connections reached";
// What a refused client is told, as a chat line, before it is closed.
constexpr const char* kToldServerFull = "The server is full. Please try again later.";
constexpr const char* kToldTooManyFromAddress = "Too many connections from your address. Close one and try again.";
constexpr const char* kChatOverLimit = "Chat lines dropped: sender over its limit";

// Room snapshots. Level 1: a snapshot that cannot be read, followed by the room's id and this
// line's end; level 2: how many rooms a start restored.
constexpr const char* kSnapshotUnreadable = "Room snapshot could not be read, skipped: room ";
constexpr const char* kRoomsRestored = "Rooms restored from snapshots: ";
// What every table is told, as a line from the operator, when the server stops to restart.
constexpr const char* kRestartNotice = "The server is restarting: your game goes on in a moment";

// The status report (level 3).
constexpr const char* kNoClients = "m_sockClientMap.size() zero";
constexpr const char* kSomeClients = "m_sockClientMap.size() not zero";

} // namespace LogLines
