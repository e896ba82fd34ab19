#include "ServerFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using BroadcastRules = ServerFixture;

// Score lines of a pegging play go out once; those of a show go out with every state until every
// person has confirmed it.
TEST_F(BroadcastRules, ScoreLinesAreClearedAfterSendingExceptInAnUnconfirmedShow)
{
    server_->withLobby([](Lobby& lobby) {
    lobby.getFreeRoomAndAddPlayer(0, true, 901);
    GameRoom& room = *lobby.getFreeRoomAndAddPlayer(0, true, 902);
    CribbageGameState& game = *room.m_currentGameState;
    RFBHandClass line;
    line.setHandId(901);

    struct Case {
        GameStateStage stage;
        bool allConfirmed;
        bool keptAfterSending;
    };
    const Case cases[] = {
        {STAGE_PEGGING, false, false},
        {STAGE_SHOW_HAND, false, true},
        {STAGE_SHOW_CRIBBER_HAND, false, true},
        {STAGE_SHOW_CRIB, false, true},
        {STAGE_SHOW_HAND, true, false},
        {STAGE_GAME_OVER, false, false},
    };
    for (const Case& c : cases) {
        game.clearScoreHands();
        game.addScoreHand(line);
        game.setGameStage(c.stage);
        game.setOkForAll(c.allConfirmed);
        lobby.broadCastGameStateInRoom(&room);
        EXPECT_EQ(game.numScoreHands == 1, c.keptAfterSending) << c.stage << " " << c.allConfirmed;
        EXPECT_EQ(game.scoreHands.size(), static_cast<std::size_t>(game.numScoreHands));
    }
    });
}

// A room's messages reach its players, spectators and waiting players; the client list names
// players, waiting players and computer players, never spectators.
TEST_F(BroadcastRules, EveryMemberGetsTheRoomsMessagesAndTheClientListLeavesSpectatorsOut)
{
    TestClient player(port_);
    const int idPlayer = player.joinAs("Player", rfbJoinModeComputer);
    ASSERT_TRUE(player.expect(rfbClientList));
    TestClient spectator(port_);
    const int idSpectator = spectator.joinAs("Spectator", rfbJoinModeNoSeat);
    TestClient waiting(port_);
    const int idWaiting = waiting.joinAs("Waiting", rfbJoinModeNoSeat);
    server_->withLobby([&](Lobby& lobby) {
        GameRoom* room = lobby.room(1);
        room->addSpectator(idSpectator);
        room->addWaitingPlayer(idWaiting);
        room->addBot(66001, "Robo");
        lobby.broadCastClientListInRoom(room);
        lobby.broadCastChatInRoom(room, 3, 4, "to all");
    });
    for (TestClient* c : {&player, &spectator, &waiting}) {
        std::optional<WireMessage> list = c->expect(rfbClientList);
        ASSERT_TRUE(list);
        RFBClientListClass clients = list->clientList();
        ASSERT_EQ(clients.count, 3);
        EXPECT_EQ(clients.clients[0].clientId, idPlayer);
        EXPECT_EQ(clients.clients[1].clientId, idWaiting);
        EXPECT_EQ(clients.clients[2].clientId, 66001);
        EXPECT_STREQ(clients.clients[2].name, "Robo");
        EXPECT_STREQ(clients.clients[2].fbid, "");
        // A computer player shows a picture of its own, none of the people's.
        EXPECT_GE(clients.clients[2].profilePicId, 1);
        EXPECT_LE(clients.clients[2].profilePicId, 7);
        EXPECT_NE(clients.clients[2].profilePicId, clients.clients[0].profilePicId);
        std::optional<WireMessage> chat = c->expect(rfbChat);
        ASSERT_TRUE(chat);
        EXPECT_EQ(chat->chat().word1, 3);
        EXPECT_EQ(chat->chat().word2, 4);
    }
    EXPECT_NE(server_->getAllChatHistory().find("Number of clients:3\n"), std::string::npos);
}

// A member chatting without pause cannot grow the room's history without end: the latest whole
// lines stay, each still after its line feed, and a short line after them is kept in full.
TEST_F(BroadcastRules, ChatHistoryKeepsOnlyTheLatestWholeLines)
{
    std::vector<std::string> sent;
    std::string history;
    server_->withLobby([&](Lobby& lobby) {
        GameRoom& room = *lobby.getFreeRoomAndAddPlayer(0, false, 901);
        for (int i = 0; i < 250; ++i) {
            std::string text = std::to_string(i) + ":" + std::string(995, 'a' + i % 26);
            lobby.broadCastChatInRoom(&room, 0, 0, text);
            sent.push_back(text);
        }
        lobby.broadCastChatInRoom(&room, 0, 0, "last");
        sent.push_back("last");
        history = room.m_chatHistory;
    });

    EXPECT_LE(history.size(), GameServer::kMaxChatHistory);
    EXPECT_GT(history.size(), GameServer::kMaxChatHistory - 1100);
    std::string expected;
    for (auto it = sent.rbegin(); it != sent.rend() && expected.size() + it->size() + 1 <= history.size(); ++it) {
        expected = "\n" + *it + expected;
    }
    EXPECT_EQ(history, expected);
}

} // namespace
