#pragma once

#include "model/Bot.h"
#include "model/CribbageGameState.h"
#include "server/ComputerThinking.h"
#include "server/LobbySettings.h"
#include "server/RoomSnapshot.h"
#include "server/RoomMatch.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class RfbClientInfo;
class ServerMetrics;

// One table: up to two seats (people and computer players), the game played at it and the
// timers that move that game from stage to stage. The lobby calls every operation and does all
// the sending, so the room has neither a lock nor a socket. The fields are public because the
// lobby reads the member lists, the texts and the chat history directly when it broadcasts and
// reports.
class GameRoom {
public:
    // The settings and the counters are the lobby's, and outlive the room.
    GameRoom(int numBots, bool isSinglePlayer, const LobbySettings& settings, ServerMetrics& metrics);
    GameRoom(const GameRoom&) = delete;
    GameRoom& operator=(const GameRoom&) = delete;

    void setRoomId(int roomId) { m_roomId = roomId; }
    bool isSinglePlayerGame() const { return m_isSinglePlayerGame; }
    // Players and computer players together fill the two seats.
    bool isFull() const;
    // Players, spectators and waiting players; computer players are not clients.
    int getNumClients() const;
    RFBGameStateClass* getCurrentGameState() { return m_currentGameState.get(); }

    bool getGSBroadCastPending() const { return m_gsBroadcastPending; }
    void setGSBroadCastPending(bool pending) { m_gsBroadcastPending = pending; }
    bool getClListBroadcastPending() const { return m_clListBroadcastPending; }
    void setClListBroadcastPending(bool pending) { m_clListBroadcastPending = pending; }

    bool addPlayer(int clientId);
    bool addBot(int botId, const std::string& name);
    bool addSpectator(int clientId);
    bool addWaitingPlayer(int clientId);
    void removeSpectator(int clientId);
    void removeWaitingPlayer(int clientId);
    void removePlayer(const RfbClientInfo* client);

    // For a seated person whose connection dropped while somebody else plays at the table (or
    // has their seat held): a
    // computer player under their name plays the seat, which keeps its cards, score and turn,
    // for seat_hold_seconds; then the seat is the computer's for good. False, with nothing
    // changed, when holding is off or nobody else is seated; the caller then removes the person
    // as before. Both this and reclaimSeat ask for the client list and the game to be sent.
    bool holdSeat(int clientId, const std::string& name);
    // Gives a held seat back to its person, now under a new client id. False, with nothing
    // changed, when no seat is held for that id (never held, given back or expired) or the new
    // id is seated already.
    bool reclaimSeat(int heldClientId, int newClientId);
    bool isSeatHeld(int clientId) const;
    // A held seat is known by the id of the computer player that keeps it from now on, which no
    // client has, so a new connection given the old number cannot be taken for its person.
    // Returns that id, or 0 when no seat is held for the client id.
    int renameHeldSeat(int clientId);
    // Whether the person of a held seat may have it back now: a seat is given back at most
    // kReturnsPerWindow times in every kReturnWindowSeconds.
    bool mayGiveBack(int heldClientId) const;
    static constexpr int kReturnsPerWindow = 5;
    static constexpr time_t kReturnWindowSeconds = 60;

    // Who sat down, as the core knows them: the name the table's notices use, and the picture no
    // computer player at this table may show.
    void knowPerson(int clientId, const std::string& name, int profilePicId);
    // A seated person's entry in the client list: while the computer acts for them at the turn
    // limit, and until they act again, under the computer's name for them and a computer picture.
    void presentSeat(RfbClientInfo& record) const;
    // The lines that tell the table what became of a seat since the last call, oldest first: the
    // computer taking it over, how long it is held, its person coming back.
    std::vector<std::string> takeNotices();
    // A person the game waits on under a turn limit: the seconds left before the computer acts
    // for them (0 at the last second) and the whole limit.
    struct TurnWait {
        int seatId;
        int secondsLeft;
        int limitSeconds;
    };
    // Everybody waited on now, in seat order; empty when no limit runs.
    std::vector<TurnWait> turnWaits() const;

    bool shouldAddBot() const;
    void startGame();

    void clientMovedCard(int clientId, int cardId, int fromHandId, int toHandId, bool faceUpPublic,
                         bool faceUpOwner);
    void afterPlayerThrowCard();
    void setOkForClient(int clientId, bool ok);
    void setOkForAll(bool ok);
    bool afterPlayerOk();
    bool checkIfGameOver();
    // Runs the stage machine once; true when the game state changed and must be sent.
    bool periodicCheck();
    // With a thinker, the computer players' moves are worked out off the loop: a check asks it,
    // and goes on as if no computer player had a move, and the answer is played here when it
    // comes, if the game is still the one it was worked out from. True when it was played.
    void setThinker(ComputerThinker* thinker) { m_thinker = thinker; }
    bool applyDecision(const ComputerDecision& decision);

    // The room as a snapshot holds it, its clocks counted back from `now`; the seat tokens are
    // the lobby's to add (GameRoomSnapshot.cpp, as the three below).
    RoomSnapshot snapshot(time_t now) const;
    // The room a snapshot holds, its clocks counted back from `now`.
    void restore(const RoomSnapshot& snapshot, time_t now);
    // After a restart nobody is connected: each seated person whose seat `keep` allows is held
    // from `now` for seat_hold_seconds, under the id of the computer player that keeps it, and
    // every seat held already starts its hold again. Other people's seats are the computer's.
    // Returns each seat that is known by a new id, as (old id, new id).
    std::vector<std::pair<int, int>> holdEverySeat(time_t now, const std::function<bool(int clientId)>& keep);
    // Whether the room was restored and waits for its first person back: until then its game
    // stands still. resumeAfterRestore moves its clocks on by the wait, so each runs on from
    // where it stood.
    bool waitsForReturn() const { return m_restoredAt != 0; }
    void resumeAfterRestore();
    // A seated person, or a seat held for one.
    bool hasPerson() const { return !m_players.empty() || !m_heldSeats.empty(); }

    int m_roomId = 0;
    // Room snapshots: the last one's number, whether one waits to be taken, and whether the store
    // holds one (which goes when the room does).
    std::uint64_t m_snapshotSequence = 0;
    bool m_snapshotPending = false;
    bool m_snapshotStored = false;
    bool m_gsBroadcastPending = false;
    bool m_clListBroadcastPending = false;
    bool m_isSinglePlayerGame = false;
    char m_roomText1[128] = {};
    char m_roomText2[128] = {};
    std::unique_ptr<CribbageGameState> m_currentGameState;
    std::vector<int> m_players;
    std::vector<int> m_spectators;
    std::vector<Bot> m_bots;
    std::vector<int> m_waitingPlayers;
    time_t m_firstPlayerTime = 0;
    time_t m_waitingPlayerTime = 0;
    std::string m_chatHistory;
    time_t m_lastChangeTime = 0;

    struct HeldSeat {
        int clientId;
        int botId;
        // Where the person sat among m_players, so the next game seats them as before.
        std::size_t place;
        time_t since;
        // The person's name, for the table's notices.
        std::string name;
    };
    std::vector<HeldSeat> m_heldSeats;
    // A friend's code, the games won here and the question of another game.
    RoomMatch m_match;

private:
    bool isMoveAllowed(int clientId, int cardId, int fromHandId, int toHandId);
    bool isSeated(int id) const;
    int freshBotId() const;
    // Hands, saved hands, score lines, turn, dealer and last card laid all follow a seat that
    // changes hands.
    void passSeat(int fromId, int toId, bool toBot);
    void expireHeldSeats();
    // The computer acts once for a person the game has waited on past the turn limit.
    bool actForLatePerson();
    // In a show: the computer confirms for every person the show has waited on past `limit`.
    bool confirmForLatePeople(time_t now, int limit);
    bool turnLimitsApply() const;
    // The limit of the current stage in seconds (0: none), and when a person's began.
    int stageTurnLimit() const;
    time_t turnLimitStart(int clientId) const;
    bool isWaitedOn(int clientId) const;
    bool computerTurn();
    bool promoteWaitingPlayer();
    bool runStage(time_t elapsed);
    bool applyGoRule();
    // Stages that wait for every person's OK wait no longer than the limit, in seconds.
    bool okGiven(time_t elapsed, int limit);
    void clearStatus(int seatId);
    void credit(int seatId, const std::vector<RFBHandClass>& lines);
    // Pictures the people who sat here and the computer players have, which a new computer
    // picture must not repeat.
    std::vector<int> takenPictures() const;
    std::string personName(int clientId) const;
    // A person acted on their own: a seat the computer acted for is theirs again.
    void personActed(int clientId);

    // When the stage machine last moved the game on to a new stage (the cut and the discard begin
    // there), and when each person last acted or was acted for: the turn limit counts from the
    // later of the two, and in the pegging from the last change, which is when the turn passed.
    time_t m_stageSince = 0;
    std::map<int, time_t> m_lastActTime;

    struct Person {
        std::string name;
        int profilePicId;
        // Their seat given back since returnsSince, the start of the current window.
        time_t returnsSince = 0;
        int returns = 0;
    };
    std::map<int, Person> m_people;
    // People the computer acted for at the turn limit who have not acted since, with the picture
    // their seat shows meanwhile.
    std::map<int, int> m_actedFor;
    std::vector<std::string> m_notices;
    const LobbySettings& m_settings;
    ServerMetrics& m_metrics;
    ComputerThinker* m_thinker = nullptr;
    // A question to the thinker is out and not answered yet.
    bool m_thinking = false;
    // When holdEverySeat held the seats of a restored room; 0 once a person is back.
    time_t m_restoredAt = 0;
};
