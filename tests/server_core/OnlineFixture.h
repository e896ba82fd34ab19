#pragma once

#include "ServerFixture.h"

#include "model/HandIds.h"
#include "model/RfbCardClass.h"
#include "net/MessageCodec.h"

#include <netinet/tcp.h>
#include <memory>
#include <set>
#include <vector>

// A person at the table: a test client that keeps what the server last told it and plays the
// simplest legal game from what it was sent (so it plays only with cards it may see).
struct Player {
    Player(int port, const std::string& playerName, bool onExtension) : client(port), name(playerName), extension(onExtension)
    {
        // A move and the request that follows it go out at once, not after the first one's ack.
        int on = 1;
        ::setsockopt(client.fd(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }

    // Handshake (extended or base), identity, room list and join, as the app sends them.
    void join(int mode)
    {
        EXPECT_TRUE(extension ? client.handshakeExtended() : client.handshake());
        client.sendIdentity(name);
        client.sendRoomListRequest();
        client.sendJoin(mode);
        // The answer to the join's own room-list request first, then everything the join brought.
        awaitRoomList();
        sync();
    }

    // Reads everything the server sent until the answer to a room-list request: whatever a pass
    // sent to this connection before it handled the request has then arrived.
    void sync()
    {
        client.sendPing();
        client.sendRoomListRequest();
        awaitRoomList();
    }
    void awaitRoomList()
    {
        while (std::optional<WireMessage> m = client.next()) {
            take(*m);
            if (m->type == rfbRoomList) {
                return;
            }
        }
        ADD_FAILURE() << name << ": no answer to a room-list request";
    }

    void take(const WireMessage& m)
    {
        types.push_back(m.type);
        switch (m.type) {
        case rfbClientIdentity:
            id = m.int32At(8);
            break;
        case rfbGameState:
            state = m.gameState();
            stagesSeen.insert(state->getGameStage());
            break;
        case rfbSeatToken:
            token = RfbExtensionMessages::readSeatToken(m.bytes.data());
            break;
        case rfbReclaimResult:
            reclaim = RfbExtensionMessages::readReclaimResult(m.bytes.data());
            break;
        case rfbTurnLimit: {
            std::vector<RfbTurnLimitEntry> entries;
            EXPECT_TRUE(RfbExtensionMessages::readTurnLimit(m.bytes.data(), static_cast<int>(m.bytes.size()), entries));
            turnLimits = entries;
            break;
        }
        case rfbFriendCode:
            friendCode = MessageCodec::decodeAs<RfbFriendCodeMsg>(m.bytes.data(), static_cast<int>(m.bytes.size()));
            break;
        case rfbJoinByCodeResult:
            joinResult = MessageCodec::decodeAs<RfbJoinByCodeResultMsg>(m.bytes.data(), static_cast<int>(m.bytes.size()));
            break;
        case rfbMatchState:
            match = MessageCodec::decodeAs<RfbMatchStateMsg>(m.bytes.data(), static_cast<int>(m.bytes.size()));
            break;
        default:
            break;
        }
    }

    // Sends one record of the extension's and reads what it brought.
    void say(const RfbMessage& message)
    {
        client.send(MessageCodec::encoded(message));
        sync();
    }

    const RFBHandClass* own() const { return state ? state->getHandByID(id) : nullptr; }
    GameStateStage stage() const { return state ? state->getGameStage() : STAGE_IDLE; }

    // One move or OK, if the game waits for one from this seat; true when something was sent.
    bool act()
    {
        const RFBHandClass* mine = own();
        if (mine == nullptr || skip.count(stage()) != 0) {
            return false;
        }
        const RFBHandClass* table = state->getHandByID(HAND_TABLE);
        switch (stage()) {
        case STAGE_CUT:
            if (mine->getNumCards() != 0 || table == nullptr || table->getNumCards() == 0) {
                return false;
            }
            if (extension) {
                client.sendCutAtPlace(table->getNumCards() / 2);
            } else {
                // What a base client taps: the card it was sent, a blank unless all cards are sent.
                client.sendMove(table->cards[0].id, HAND_TABLE, id);
            }
            return true;
        case STAGE_DISCARD:
            if (mine->getNumCards() <= 4) {
                return false;
            }
            client.sendMove(mine->cards[0].id, id, HAND_CRIB, false, true);
            return true;
        case STAGE_PEGGING: {
            if (state->getCurrentTurnPlayerId() != id) {
                return false;
            }
            int sum = 0;
            for (const RfbCardClass& card : table->cards) {
                sum += RfbCardClass::getRank10FromId(card.id);
            }
            for (const RfbCardClass& card : mine->cards) {
                if (sum + RfbCardClass::getRank10FromId(card.id) <= 31) {
                    client.sendMove(card.id, id, HAND_TABLE, true, true);
                    return true;
                }
            }
            return false;
        }
        case STAGE_SHOW_HAND:
        case STAGE_SHOW_CRIBBER_HAND:
        case STAGE_SHOW_CRIB:
        case STAGE_GAME_OVER:
            if (mine->ok) {
                return false;
            }
            client.sendOk();
            return true;
        default:
            return false;
        }
    }

    TestClient client;
    std::string name;
    bool extension;
    // Stages in which it does nothing: the turn limit acts for it, or the game waits.
    std::set<GameStateStage> skip;
    int id = -1;
    std::optional<RFBGameStateClass> state;
    std::optional<RfbSeatToken> token;
    std::optional<RfbReclaimResult> reclaim;
    std::vector<RfbTurnLimitEntry> turnLimits;
    // The latest friend's code, answer to a code and state of the match.
    std::optional<RfbFriendCodeMsg> friendCode;
    std::optional<RfbJoinByCodeResultMsg> joinResult;
    std::optional<RfbMatchStateMsg> match;
    std::set<GameStateStage> stagesSeen;
    // The type of every message received, in order.
    std::vector<int> types;
};

class OnlineFixture : public ServerFixture {
protected:
    // One second on the clock, everybody's news read, and every seat's move or OK sent and
    // answered, until nobody has anything more to do this second.
    void tick(const std::vector<Player*>& players, TestClient& witness)
    {
        witness.sendPing();
        advance(1, witness);
        for (Player* p : players) {
            p->sync();
        }
        for (int round = 0; round < 8; ++round) {
            bool any = false;
            for (Player* p : players) {
                if (p->act()) {
                    any = true;
                    p->sync();
                }
            }
            if (!any) {
                break;
            }
            for (Player* p : players) {
                p->sync();
            }
        }
    }

    // Ticks until `done` holds for the first player's view, at most `seconds` seconds.
    template <typename Done>
    bool playUntil(const std::vector<Player*>& players, TestClient& witness, Done done, int seconds)
    {
        for (int s = 0; s < seconds; ++s) {
            if (done()) {
                return true;
            }
            tick(players, witness);
        }
        return done();
    }

    // Ticks until the first player has seen `deals` deals begin, at most `seconds` seconds.
    bool playDeals(const std::vector<Player*>& players, TestClient& witness, int deals, int seconds)
    {
        int begun = 0;
        GameStateStage last = STAGE_IDLE;
        return playUntil(
            players, witness,
            [&] {
                if (players[0]->stage() == STAGE_DEAL && last != STAGE_DEAL) {
                    ++begun;
                }
                last = players[0]->stage();
                return begun == deals;
            },
            seconds);
    }

    std::unique_ptr<TestClient> makeWitness()
    {
        auto w = std::make_unique<TestClient>(port_);
        EXPECT_TRUE(w->handshake());
        w->sendIdentity("witness");
        EXPECT_TRUE(w->expect(rfbClientIdentity).has_value());
        return w;
    }

    // The room's own game, read under the server lock.
    template <typename F>
    auto withRoom(int roomId, F f)
    {
        std::optional<std::invoke_result_t<F, GameRoom&>> result;
        server_->withLobby([&](Lobby& lobby) { result.emplace(f(*lobby.room(roomId))); });
        return *result;
    }
    int roomOf(int clientId)
    {
        int roomId = 0;
        server_->withLobby([&](Lobby& lobby) {
            GameRoom* room = lobby.roomOf(clientId);
            roomId = room != nullptr ? room->m_roomId : 0;
        });
        return roomId;
    }
};

// Ann on the extension and Bob of the base protocol share a table.
class MixedTable : public OnlineFixture {
protected:
    void SetUp() override
    {
        OnlineFixture::SetUp();
        witness = makeWitness();
        ann = std::make_unique<Player>(port_, "Ann", true);
        bob = std::make_unique<Player>(port_, "Bob", false);
        ann->join(rfbJoinModeOpponent);
        bob->join(rfbJoinModeOpponent);
        ann->sync();
    }
    std::unique_ptr<TestClient> witness;
    std::unique_ptr<Player> ann;
    std::unique_ptr<Player> bob;
};
