// Prints how many messages a second the lobby alone handles on one core: typed messages in from
// client ids and typed messages out, no socket, no encoding. Players in pairs (mode 2) and against
// the computer play on a clock moved by hand, each answering its game states as the load
// generator's players do: cut, discard, a legal card on its turn, OK at every show.
//
// With "snapshots", every change of a room with a person in it is also taken as its room snapshot
// and handed to a sink that only counts them: what the snapshots cost the loop.
//
//   bench_lobby [CLIENTS] [SECONDS_OF_GAME_CLOCK] [normal|expert] [snapshots]
#include "model/HandIds.h"
#include "model/RfbCardClass.h"
#include "server/Lobby.h"
#include "server/ServerMetrics.h"
#include "util/Clock.h"
#include "util/Random.h"
#include "util/ServerLog.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int rank10(int cardId)
{
    const int rank = cardId % 13 == 0 ? 13 : cardId % 13;
    return rank > 10 ? 10 : rank;
}

// What a player sends for the state it was sent, if anything.
bool answer(int id, const RFBGameStateClass& state, RfbMessage& reply)
{
    const RFBHandClass* mine = state.getHandByID(id);
    const RFBHandClass* table = state.getHandByID(HAND_TABLE);
    if (mine == nullptr || table == nullptr) {
        return false;
    }
    RfbCardMovedMsg move;
    move.faceUpForOwner = true;
    switch (state.getGameStage()) {
    case STAGE_CUT:
        if (mine->getNumCards() == 0 && table->getNumCards() > 0) {
            move.cardId = table->cards[static_cast<std::size_t>(Random::below(table->getNumCards()))].id;
            move.fromHandId = HAND_TABLE;
            move.toHandId = id;
            move.faceUpForAll = true;
            reply = move;
            return true;
        }
        return false;
    case STAGE_DISCARD:
        if (mine->getNumCards() > 4) {
            move.cardId = mine->cards.front().id;
            move.fromHandId = id;
            move.toHandId = HAND_CRIB;
            reply = move;
            return true;
        }
        return false;
    case STAGE_PEGGING:
        if (state.getCurrentTurnPlayerId() == id) {
            const int count = table->getSum10();
            for (const RfbCardClass& card : mine->cards) {
                if (rank10(card.id) + count <= 31) {
                    move.cardId = card.id;
                    move.fromHandId = id;
                    move.toHandId = HAND_TABLE;
                    move.faceUpForAll = true;
                    reply = move;
                    return true;
                }
            }
        }
        return false;
    case STAGE_SHOW_HAND:
    case STAGE_SHOW_CRIBBER_HAND:
    case STAGE_SHOW_CRIB:
    case STAGE_GAME_OVER:
        if (!mine->ok) {
            reply = RfbOkMsg{};
            return true;
        }
        return false;
    default:
        return false;
    }
}

// Counts what the lobby hands on, as the snapshot writer's queue would take it.
struct CountingSink : RoomSnapshotSink {
    void saveRoom(int, std::uint64_t, std::vector<unsigned char> bytes) override
    {
        ++saved;
        bytes_ += bytes.size();
    }
    void removeRoom(int) override { ++removed; }
    long saved = 0;
    long removed = 0;
    std::size_t bytes_ = 0;
};

} // namespace

int main(int argc, char** argv)
{
    const int clients = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 600;
    const bool expert = argc > 3 && std::strcmp(argv[3], "expert") == 0;
    ServerLog::setLogLevel(0);
    Random::seed(3);
    Clock::setManual(1'000'000);
    SharedSetting<BotLevel> level = expert ? BotLevel::EXPERT : BotLevel::NORMAL;
    LobbySettings settings;
    settings.maxWaitTimeForOpponent = 2;
    settings.botLevel = &level;
    Lobby lobby(settings, ServerMetrics::instance());
    lobby.setRoomCheckLimits({1u << 30, std::chrono::hours(1)});
    CountingSink sink;
    const bool snapshots = argc > 4 && std::strcmp(argv[4], "snapshots") == 0;
    if (snapshots) {
        lobby.useSnapshots(&sink);
    }

    long in = 0;
    long out = 0;
    // Every reply a state asks for goes back in at once, as a fast client's would.
    const auto deliver = [&] {
        std::vector<LobbySend> sends = lobby.takeSends();
        while (!sends.empty()) {
            out += static_cast<long>(sends.size());
            for (const LobbySend& send : sends) {
                RfbMessage reply;
                if (const auto* state = std::get_if<RfbGameStateMsg>(send.message.get());
                    state != nullptr && answer(send.clientId, state->state, reply)) {
                    lobby.handle(send.clientId, reply);
                    ++in;
                }
            }
            sends = lobby.takeSends();
        }
    };

    const auto start = std::chrono::steady_clock::now();
    for (int id = 1; id <= clients; ++id) {
        lobby.admit(id, id % 4 == 0);
        RfbClientIdentityMsg identity;
        std::snprintf(identity.client.name, sizeof identity.client.name, "p%d", id);
        RfbRequestJoinRoomMsg join;
        join.mode = id % 2 == 0 ? rfbJoinModeComputer : rfbJoinModeOpponent;
        lobby.handle(id, identity);
        lobby.handle(id, RfbRequestRoomListMsg{});
        lobby.handle(id, join);
        in += 3;
        deliver();
    }
    for (int s = 0; s < seconds; ++s) {
        Clock::advance(1);
        lobby.checkRooms();
        deliver();
    }
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("lobby alone: %d clients (%s computer), %d s of game clock in %.2f s on one core\n", clients,
                expert ? "expert" : "normal", seconds, took);
    std::printf("result: messages in=%ld out=%ld, %.0f messages a second (in and out), %.0f in a second\n", in, out,
                static_cast<double>(in + out) / took, static_cast<double>(in) / took);
    if (snapshots) {
        std::printf("result: snapshots handed on=%ld (%.0f a second, %.0f bytes each), rooms removed=%ld\n", sink.saved,
                    static_cast<double>(sink.saved) / took,
                    sink.saved > 0 ? static_cast<double>(sink.bytes_) / static_cast<double>(sink.saved) : 0.0,
                    sink.removed);
    }
    return 0;
}
