#pragma once

#include "net/OutputQueue.h"
#include "net/RfbMessage.h"
#include "server/StatusReport.h"
#include "server/FriendCodes.h"
#include "server/GameRoom.h"
#include "server/LobbySettings.h"
#include "server/LobbyClient.h"
#include "server/RecordKeeper.h"
#include "server/LobbyPeers.h"
#include "server/RoomCheckSlice.h"
#include "server/RoomSender.h"
#include "server/RoomSnapshotSink.h"
#include "server/SeatTokens.h"
#include "server/SpreadRound.h"

#include <chrono>
#include <cstddef>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class ServerMetrics;
struct ServerGauges;

// The game side of the server: rooms, seating and matchmaking, seat holds and their tokens, turn
// limits, chat limits and history, what each recipient may see, and the counts behind the
// metrics. It takes typed messages from a client id and hands back typed messages for client ids;
// it holds no socket, takes no lock and reads no process-wide setting. Whoever drives it (the
// connections of the server, or the page of the browser build) calls it from one thread at a
// time and, after every call, takes what it has to send with takeSends().
class Lobby {
public:
    Lobby(LobbySettings settings, ServerMetrics& metrics);
    Lobby(const Lobby&) = delete;
    Lobby& operator=(const Lobby&) = delete;

    // A client whose version text matched; `extension`: it answered the extended text;
    // `onTcp`: it came on a TCP connection of its own, so it can be sent to another server.
    void admit(int clientId, bool extension, bool onTcp = false);
    // A client that is gone: out of its room, whose members are told. A person on the extension
    // who played somebody else has the seat held for their return.
    void leave(int clientId);
    // One decoded message from an admitted client. Pings are the connections' business.
    void handle(int clientId, const RfbMessage& message);
    // The room checks: a round over every room begins at most once a second of the game clock,
    // each room falls due at its own offset in that second, and this call checks the rooms due
    // now, as many as the slice's limits allow.
    void checkRooms();
    // Whether a room is due now, and when the next falls due (nothing while no round is open).
    bool roomDueNow() const;
    std::optional<std::chrono::steady_clock::time_point> nextRoomDue() const;
    // With a thinker, the computer's moves are worked out off the loop (ComputerThinking.h);
    // without, inline at the room checks, as tests need for games that replay the same.
    void useThinker(ComputerThinker* thinker);
    // Where every room's deal seeds come from, for rooms made from now on and those there are;
    // without one, the system's random source (tests hand in a repeatable one).
    void useDealSeeds(CheckableDeal::SeedSource seeds);
    // An answer of the thinker: played in its room if the game there is still the one it was
    // worked out from, and the room is sent the result.
    void playDecision(const ComputerDecision& decision);
    // The server's records (RecordKeeper.h), not owned; without them nothing is kept and a key
    // is answered RfbKeyResult::NoRecords.
    void useRecords(RecordKeeper* keeper) { m_records = keeper; }
    // What the records have to tell clients: sent to each that is still the player it was.
    void recordsAnswered(const RecordsAnswer& answer);
    // With a sink, every change of a room with a person in it hands the sink the room's snapshot,
    // once a call, when the call's sends are taken; a room gone, or with no person left, is
    // removed from it. Null: no snapshots.
    void useSnapshots(RoomSnapshotSink* sink) { m_snapshots = sink; }
    // A room from its snapshot, taken before a restart: nobody is connected yet, so each person's
    // seat is held for seat_hold_seconds from now for their token to claim (the computer plays it
    // meanwhile), and a seat no token can claim is the computer's. False, with nothing kept, for
    // a room id in use or a room with no seat left to hold. New rooms get ids above it.
    bool restoreRoom(const RoomSnapshot& snapshot);
    // New rooms get ids above `roomId` (the ids of snapshots that could not be read stay theirs).
    void keepRoomIdsAbove(int roomId);
    // The other servers of a cluster (LobbyPeers.h); null: this server alone, as by default.
    void usePeers(LobbyPeers* peers) { m_peers = peers; }
    // The peers' answers. Nobody waits elsewhere (or they could not tell): the client that asked
    // for an opponent is seated here.
    void seatHere(int clientId);
    // Somebody waits on another server: the client that asked is sent there. False, nothing sent,
    // when it no longer waits for the answer (gone, seated meanwhile).
    bool sendElsewhere(int clientId, const RfbGoToServerMsg& message);
    // A presented ticket checked: answered, and when it is good the client is seated as a join
    // for an opponent in room `roomId` would seat it, without asking the peers again.
    void ticketChecked(int clientId, RfbTicketResult result, int roomId);
    // A room id no room has or will get, for a room taken over from another server.
    int reserveRoomId() { return m_nextRoomId++; }
    // A room of a server that is gone, taken over here under the id its snapshot carries (one
    // from reserveRoomId()): restored as after a restart, every seat held for its token. False
    // when the snapshot holds no seat to hold.
    bool takeOverRoom(const RoomSnapshot& snapshot) { return restoreRoom(snapshot); }
    // The peers found where a seat is (or took its room over here): the client's reclaim is
    // handled again, here, as if it had just come.
    void reclaimAgain(int clientId, const RfbSeatToken& token);
    // No table of the cluster has the friend's code the client gave: answered here as such.
    void joinByCodeHere(int clientId, const std::string& code);
    // The peers' answer to a reclaim they looked for: `result` to the client.
    void reclaimAnswered(int clientId, RfbReclaimResult result);
    // Two-player rooms where one person waits alone, by id.
    const std::set<int>& waitingRooms() const { return m_waitingRooms; }

    // A line from the operator to every room, in ascending room id order.
    // Sends the operator's line to every room; the number of rooms it went to.
    int broadcastChatInAllRooms(const std::string& text);

    // What to send since the last call, in order.
    std::vector<LobbySend> takeSends();

    void setRoomCheckLimits(const RoomCheckSlice::Limits& limits) { m_roomSlice.setLimits(limits); }
    LobbySettings& settings() { return m_settings; }

    // What the admin interface reports.
    std::string status() const;
    StatusFacts statusFacts() const;
    // The chat history text: of room `roomId` alone, or of every room when it is 0, holding at
    // most `limit` lines in all, the latest ones.
    std::string chatHistory(int roomId = 0, std::size_t limit = kChatLinesShown) const;
    static constexpr std::size_t kChatLinesShown = 100;
    ServerGauges gauges(std::size_t connections) const;

    // The rooms by id; the room a client sits in, or null.
    const std::map<int, std::unique_ptr<GameRoom>>& rooms() const { return m_rooms; }
    GameRoom* roomOf(int clientId);
    GameRoom* room(int roomId);
    // Seats a client as a spectator of a room (nothing else in the server does).
    void seatSpectator(int roomId, int clientId);
    std::size_t clientCount() const { return m_clients.size(); }

    // The described operations of the core, open to tools and tests: seating a client, and
    // sending a room its game state (each member what it may see), its client list, a chat line.
    GameRoom* getFreeRoomAndAddPlayer(int wantedRoomId, bool wantsOpponent, int clientId);
    void broadCastGameStateInRoom(GameRoom* room);
    void broadCastClientListInRoom(GameRoom* room);
    // Members on the extension get the line with its sender: the client `senderId` as the
    // server knows it, or the operator (rfbChatFromOperator).
    void broadCastChatInRoom(GameRoom* room, int word1, int word2, const std::string& text,
                             int senderId = rfbChatFromOperator);

    static constexpr std::size_t kMaxChatHistory = RoomSender::kMaxChatHistory;
    // Each client may say this many chat lines in every window of this many seconds; the rest
    // are dropped, so nobody can flood a table.
    static constexpr int kChatLinesPerWindow = 10;
    static constexpr time_t kChatWindowSeconds = 10;
    // Each client may send this many messages that make the server answer its whole room (OKs,
    // card moves and cuts, reclaims, identities) in every window of this many seconds; one more
    // closes it, so nobody can bury an opponent in answers.
    static constexpr int kRoomAnswersPerWindow = 50;
    // Challenges a connection may ask for to prove a key; a later request finds none
    // (RfbKeyResult::NoChallenge).
    static constexpr int kKeyChallengesPerConnection = 3;
    static constexpr time_t kRoomAnswerWindowSeconds = 10;

private:
    LobbyClient* client(int clientId);
    // Counts a message its room must answer; false, with the client asked to be closed, once it
    // is over its allowance.
    bool withinAnswerLimit(int clientId, LobbyClient& client);
    void closeClient(int clientId);
    void identify(int clientId, LobbyClient& client, const RfbClientIdentityMsg& message);
    void sendRoomList(int clientId);
    void seatClient(int clientId, LobbyClient& client, const RfbRequestJoinRoomMsg& message);
    // Seats an identified client as a join in `mode` for room `roomId` does.
    void seatNow(int clientId, LobbyClient& client, int mode, int roomId);
    void presentTicket(int clientId, LobbyClient& client, const RfbPresentTicketMsg& message);
    // Gives the client a name unlike everybody else's at its new table.
    void takeNameUnlikeOthers(int clientId, LobbyClient& client, const GameRoom& r);
    void moveCard(int clientId, LobbyClient& client, RfbCardMovedMsg move);
    void confirm(int clientId, LobbyClient& client);
    void chatLine(int clientId, LobbyClient& client, const RfbChatMsg& message);
    void reclaimSeat(int clientId, LobbyClient& client, const RfbReclaimSeatMsg& message);
    void cutAtPlace(int clientId, LobbyClient& client, const RfbCutAtPlaceMsg& message);
    // Takes the card at `place` (in range) of the spread deck into `toHandId` for the client,
    // if the room finds the cut the client's to make.
    void cutAt(int clientId, GameRoom& room, int place, int toHandId);

    // Takes a seated client out of its room and tells the members who remain. With
    // `holdForReturn` the seat is held for its person when the room can hold it.
    void leaveRoom(int clientId, LobbyClient& client, bool holdForReturn);
    // After anything that changes who sits in a room: the index of rooms where one person waits
    // is brought up to date, and a room nobody is in any more, with no seat held, is removed.
    void roomChanged(GameRoom* room);
    void checkRoom(GameRoom* room);
    // A room whose snapshot must be taken at the end of this call; taking them (LobbySnapshots.cpp).
    void snapshotLater(GameRoom* room);
    void takeSnapshots();

    // Player keys and records (LobbyRecords.cpp).
    void keyChallenge(int clientId, LobbyClient& client);
    void keyProof(int clientId, LobbyClient& client, const RfbKeyProofMsg& message);
    void leaderboard(int clientId, const LobbyClient& client);
    // The records learn the name and picture of a client that proved a key and said who it is.
    void knowPlayer(const LobbyClient& client);
    // After every change of a room's game: what the records keep of it.
    void observeForRecords(GameRoom& room);

    void answerReclaim(int clientId, RfbReclaimResult result);
    // A seat token for a person on the extension who just took a seat.
    void giveSeatToken(int clientId, int roomId);
    // Forgets the room's tokens for seats that are neither held nor occupied by their person.
    void forgetStaleTokens(GameRoom* room);
    // A new room with no computer player, under the next id.
    GameRoom* newRoom(bool singlePlayer);

    // Tables for a friend by code, and another game at the same table (LobbyFriends.cpp).
    void friendTable(int clientId, LobbyClient& client, const RfbFriendTableMsg& message);
    void openFriendTable(int clientId, LobbyClient& client);
    void joinByCode(int clientId, LobbyClient& client, const RfbJoinByCodeMsg& message);
    void answerCode(int clientId, RfbFriendCodeState state, const std::string& code = "", int secondsLeft = 0);
    // Ends the code of a friend's table, if it still works, for `why`.
    void endCode(GameRoom* room, FriendCodes::Standing why);
    void rematch(int clientId, LobbyClient& client, const RfbRematchMsg& message);
    void startRematch(GameRoom* room);
    void sendMatchState(GameRoom* room, RfbMatchStage stage);
    // At each room check: a friend's code that ran out, the end of a game between two people and
    // the question of another. False when the table closed, and the room is gone.
    bool followMatch(GameRoom* room);
    // Nobody sits at the table any more; its members are told and it is removed.
    void closeTable(GameRoom* room);

    LobbySettings m_settings;
    ServerMetrics& m_metrics;
    ComputerThinker* m_thinker = nullptr;
    CheckableDeal::SeedSource m_dealSeeds;
    RecordKeeper* m_records = nullptr;
    LobbyPeers* m_peers = nullptr;
    LobbyClients m_clients;
    // Every room, owned, in ascending id order for the walks whose order the peers and the
    // operator see; the index finds a room by id for each message, at any number of rooms.
    std::map<int, std::unique_ptr<GameRoom>> m_rooms;
    std::unordered_map<int, GameRoom*> m_roomIndex;
    // Two-player rooms where one person sits alone with no computer player: where a mode-2 join
    // goes, lowest id first.
    std::set<int> m_waitingRooms;
    int m_nextRoomId = 1;
    SeatTokens m_seatTokens;
    FriendCodes m_friendCodes;
    // The round of room checks in progress.
    SpreadRound m_roomRound;
    time_t m_lastRoomCheckTime = 0;
    RoomCheckSlice m_roomSlice;
    std::vector<LobbySend> m_sends;
    RoomSender m_sender;
    RoomSnapshotSink* m_snapshots = nullptr;
    // Rooms changed in this call whose snapshots are taken at its end, each once.
    std::vector<int> m_snapshotsDue;
};
