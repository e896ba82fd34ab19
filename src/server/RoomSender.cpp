#include "server/RoomSender.h"

#include "model/CardVisibility.h"
#include "server/LogLines.h"
#include "util/ControlEscape.h"
#include "util/ServerLog.h"

#include <cstdio>
#include <cstring>

namespace {

void debug(const char* line)
{
    ServerLog::log(LOGLEVEL_DEBUG, line);
}

} // namespace

RoomSender::RoomSender(const LobbyClients& clients, const LobbySettings& settings, std::vector<LobbySend>& sends)
    : m_clients(clients), m_settings(settings), m_sends(sends)
{
}

const LobbyClient* RoomSender::client(int clientId) const
{
    auto found = m_clients.find(clientId);
    return found == m_clients.end() ? nullptr : &found->second;
}

void RoomSender::send(int clientId, RfbMessage message, OutputQueue::Kind kind)
{
    m_sends.push_back({clientId, std::make_shared<const RfbMessage>(std::move(message)), kind});
}

template <typename F>
void RoomSender::forEachMember(GameRoom* r, F f)
{
    debug(LogLines::kBroadcastStart);
    for (int id : r->m_players) {
        if (const LobbyClient* c = client(id)) {
            f(id, true, *c);
        }
    }
    debug(LogLines::kBroadcastPlayers);
    for (int id : r->m_spectators) {
        if (const LobbyClient* c = client(id)) {
            f(id, false, *c);
        }
    }
    debug(LogLines::kBroadcastSpectators);
    for (int id : r->m_waitingPlayers) {
        if (const LobbyClient* c = client(id)) {
            f(id, false, *c);
        }
    }
    debug(LogLines::kBroadcastEnd);
}

void RoomSender::gameState(GameRoom* r)
{
    debug(LogLines::kStateStart);
    dealNews(r);
    const RFBGameStateClass& game = *r->getCurrentGameState();
    // Made from the state it carries: a state made from nothing would shuffle a deck for nothing.
    const auto shared = [](RFBGameStateClass state) {
        return std::make_shared<const RfbMessage>(RfbGameStateMsg{std::move(state)});
    };
    if (m_settings.sendAllCards) {
        const auto whole = shared(game);
        forEachMember(r, [&](int id, bool, const LobbyClient&) { m_sends.push_back({id, whole, OutputQueue::Kind::GameState}); });
    } else {
        // Each seat is sent only what it may see; spectators and waiting players what lies open
        // to everybody.
        const auto open = shared(CardVisibility::forSpectator(game));
        forEachMember(r, [&](int id, bool seated, const LobbyClient&) {
            m_sends.push_back({id, seated ? shared(CardVisibility::forSeat(game, id)) : open, OutputQueue::Kind::GameState});
        });
    }
    turnLimits(r);
    CribbageGameState& rules = *r->m_currentGameState;
    if (!(isShowStage(rules.getGameStage()) && !rules.isAllPlayersOK())) {
        rules.clearScoreHands();
    }
    debug(LogLines::kStateEnd);
}

void RoomSender::dealNews(GameRoom* r)
{
    for (const CheckableDeal::News& news : r->m_deal.takeNews(*r->getCurrentGameState())) {
        std::shared_ptr<const RfbMessage> message;
        if (news.kind == CheckableDeal::News::Kind::Commitment) {
            message = std::make_shared<const RfbMessage>(RfbDealCommitmentMsg{r->m_roomId, news.dealNumber, news.bytes});
        } else {
            RfbDealSeedMsg seed{r->m_roomId, news.dealNumber, news.bytes, {}};
            for (const CheckableDeal::Cut& cut : news.cuts) {
                seed.cuts.push_back({cut.seatId, cut.place});
            }
            message = std::make_shared<const RfbMessage>(std::move(seed));
        }
        // Not forEachMember: its trace lines mark the broadcasts of the described protocol.
        for (const std::vector<int>* members : {&r->m_players, &r->m_spectators, &r->m_waitingPlayers}) {
            for (int id : *members) {
                if (const LobbyClient* c = client(id); c != nullptr && c->extension) {
                    m_sends.push_back({id, message, OutputQueue::Kind::Essential});
                }
            }
        }
    }
}

void RoomSender::dealSoFar(GameRoom* r, int clientId)
{
    const LobbyClient* c = client(clientId);
    if (c != nullptr && c->extension && r->m_deal.committedAndOpen()) {
        send(clientId, RfbDealCommitmentMsg{r->m_roomId, r->m_deal.number(), r->m_deal.commitment()});
    }
}

void RoomSender::turnLimits(GameRoom* r)
{
    RfbTurnLimitMsg limits;
    for (const GameRoom::TurnWait& wait : r->turnWaits()) {
        limits.entries.push_back({wait.seatId, wait.secondsLeft, wait.limitSeconds});
    }
    const auto notice = std::make_shared<const RfbMessage>(std::move(limits));
    forEachMember(r, [&](int id, bool, const LobbyClient& c) {
        if (c.extension) {
            m_sends.push_back({id, notice, OutputQueue::Kind::TurnLimit});
        }
    });
}

void RoomSender::clientList(GameRoom* r)
{
    debug(LogLines::kListStart);
    RfbClientListMsg message;
    RFBClientListClass& list = message.list;
    for (int id : r->m_players) {
        if (const LobbyClient* c = client(id); c != nullptr && c->identified) {
            RfbClientInfo shown = c->info;
            r->presentSeat(shown);
            list.addClient(shown);
        }
    }
    debug(LogLines::kListPlayers);
    for (int id : r->m_waitingPlayers) {
        if (const LobbyClient* c = client(id); c != nullptr && c->identified) {
            list.addClient(c->info);
        }
    }
    debug(LogLines::kListWaiting);
    for (const Bot& bot : r->m_bots) {
        RfbClientInfo record;
        record.clientId = bot.id;
        std::snprintf(record.name, sizeof record.name, "%s", bot.name.c_str());
        record.profilePicId = static_cast<unsigned char>(bot.profilePicId);
        list.addClient(record);
    }
    debug(LogLines::kListBots);
    // A list too long for one message is not sent.
    if (sz_rfbClientListHeader + sz_rfbClientID * static_cast<long>(list.clients.size()) <= rfbMaxMessageSize) {
        const auto shared = std::make_shared<const RfbMessage>(std::move(message));
        forEachMember(r, [&](int id, bool, const LobbyClient&) { m_sends.push_back({id, shared, OutputQueue::Kind::ClientList}); });
    }
    r->setClListBroadcastPending(false);
    debug(LogLines::kListEnd);
}

void RoomSender::chat(GameRoom* r, int word1, int word2, const std::string& text, int senderId)
{
    debug(LogLines::kChatStart);
    RfbChatMsg plain;
    plain.line.word1 = word1;
    plain.line.word2 = word2;
    // A line too long for one message is cut to fit it.
    plain.line.text = text.substr(0, rfbMaxMessageSize - sz_rfbChatHeader - 1);
    // The sender as the server knows it, never as the line says.
    RfbChatFromMsg from;
    from.word1 = word1;
    from.word2 = word2;
    from.text = plain.line.text;
    if (const LobbyClient* sender = senderId == rfbChatFromOperator ? nullptr : client(senderId);
        sender != nullptr && sender->identified) {
        from.senderId = senderId;
        from.senderName = std::string(sender->info.name, strnlen(sender->info.name, sizeof sender->info.name));
    }
    r->m_chatHistory += '\n';
    // The history is for the operator: one line per chat line, whatever control bytes a player sent.
    r->m_chatHistory += escapeControls(plain.line.text);
    // A room lives as long as somebody sits in it, and one member chatting without pause would
    // otherwise grow its history without end: only the latest whole lines are kept.
    if (r->m_chatHistory.size() > kMaxChatHistory) {
        std::size_t cut = r->m_chatHistory.find('\n', r->m_chatHistory.size() - kMaxChatHistory);
        r->m_chatHistory.erase(0, cut == std::string::npos ? r->m_chatHistory.size() : cut);
    }
    // A chat line is the first thing a backed-up member goes without.
    const auto plainShared = std::make_shared<const RfbMessage>(std::move(plain));
    const auto fromShared = std::make_shared<const RfbMessage>(std::move(from));
    forEachMember(r, [&](int id, bool, const LobbyClient& c) {
        m_sends.push_back({id, c.extension ? fromShared : plainShared, OutputQueue::Kind::Chat});
    });
    debug(LogLines::kChatDone);
}

void RoomSender::notices(GameRoom* r)
{
    // As chat lines from nobody: every client, of either protocol, shows them where it shows chat.
    for (const std::string& notice : r->takeNotices()) {
        chat(r, 0, 0, notice, rfbChatFromOperator);
    }
}
