#pragma once

#include "model/BotDetails.h"
#include "model/CribbageGameState.h"
#include "server/GameRoom.h"
#include "server/LobbySettings.h"
#include "server/ServerMetrics.h"
#include "util/Clock.h"
#include "util/Random.h"
#include "util/ServerLog.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

// A room on the manual clock with two people seated, A (client 4) and B (client 5), and helpers
// that lay out a game by hand.
class RoomFixture : public ::testing::Test {
public:
    static constexpr int A = 4;
    static constexpr int B = 5;
    static constexpr time_t kStart = 100000;

protected:
    static ServerMetrics& metrics() { return ServerMetrics::instance(); }

    void SetUp() override
    {
        Clock::setManual(kStart);
        Random::seed(7);
        savedLogLevel_ = ServerLog::getLogLevel();
        settings_.maxWaitTimeForOpponent = 30;
    }
    void TearDown() override
    {
        ServerLog::setLogLevel(savedLogLevel_);
        Clock::useSystem();
    }

    // Both people seated and a game started, then put into the given stage.
    void seatTwoAndStart(GameRoom& room, GameStateStage stage = STAGE_NEW_GAME)
    {
        repeatableDeals(room);
        room.addPlayer(A);
        room.addPlayer(B);
        room.startGame();
        game(room).setGameStage(stage);
    }
    // The room's deals drawn from the seeded generator, so the test's games are the same at every
    // run.
    static void repeatableDeals(GameRoom& room)
    {
        room.m_deal.setSeedSource([] {
            DealShuffle::Seed seed{};
            for (unsigned char& byte : seed) {
                byte = static_cast<unsigned char>(Random::below(256));
            }
            return seed;
        });
    }
    static CribbageGameState& game(GameRoom& room) { return *room.m_currentGameState; }
    static RFBHandClass& hand(GameRoom& room, int id) { return *game(room).getHandByID(id); }
    static void setCards(GameRoom& room, int id, std::initializer_list<int> cards)
    {
        setCards(room, id, std::vector<int>(cards));
    }
    // Gives the hand exactly these cards, taking them out of whichever other hand held them.
    static void setCards(GameRoom& room, int id, const std::vector<int>& cards)
    {
        for (RFBHandClass& other : game(room).hands) {
            for (int card : cards) {
                other.removeCard(card);
            }
        }
        RFBHandClass& h = hand(room, id);
        h.clear();
        for (int card : cards) {
            h.addCard(card);
        }
    }
    static std::vector<int> cardsOf(const RFBHandClass& h)
    {
        std::vector<int> ids;
        for (const RfbCardClass& card : h.cards) {
            ids.push_back(card.id);
        }
        return ids;
    }
    // The game as it goes on the wire, to see that a refused call changed nothing.
    static std::string encoded(GameRoom& room)
    {
        std::string bytes(10000, '\0');
        bytes.resize(static_cast<std::size_t>(game(room).getInBuff(bytes.data(), 10000)));
        return bytes + "|" + std::to_string(game(room).lastThrowerId);
    }
    // One room check as the server core makes it: a computer player when one is due, then the
    // room's own check.
    static bool serverRoomCheck(GameRoom& room)
    {
        if (room.shouldAddBot()) {
            room.addBot(BotDetails::getIns()->getRandomBotId(), "");
            if (room.isFull()) {
                room.startGame();
            }
            room.setGSBroadCastPending(true);
            room.setClListBroadcastPending(true);
        }
        return room.periodicCheck();
    }

    // Each test's own settings, handed to the rooms it makes.
    LobbySettings settings_;

private:
    int savedLogLevel_ = LOGLEVEL_ERROR;
};
