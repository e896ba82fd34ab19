/*
 * Makes game managers joined to a table's layers and keeps a list of the live ones, so that one
 * call can move them all on a frame. tableManager enters a manager in the list and the deleter of
 * its pointer takes it out before destroying it, so no later frame reaches a dead one. Messages
 * can be handed to a manager directly, without a connection, which is how seatedTable gives the
 * player an id.
 */
#include "client/TableManager.h"

#include "client/FakeServer.h"
#include "net/MessageCodec.h"
#include "net/RfbClientInfo.h"
#include "net/RfbMessages.h"
#include "net/RfbProtocol.h"
#include "screens/CardLayer.h"
#include "screens/ScoreBoardLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace clienttest {

namespace {

// The pointers are borrowed; each manager is owned by its ManagerPtr.
std::vector<GameManager*>& managers()
{
    static std::vector<GameManager*> live;
    return live;
}

} // namespace

void ForgetManager::operator()(GameManager* manager) const
{
    auto& live = managers();
    live.erase(std::remove(live.begin(), live.end(), manager), live.end());
    delete manager;
}

ManagerPtr tableManager(CardLayer* cards, ConnectionStatusLayer* status, ScoreBoardLayer* board, HUDLayer* hud)
{
    ManagerPtr manager(new GameManager());
    TableWiring::join(*manager, cards, status, board, hud);
    // Listed only after the join, so a frame never meets a manager without its layers.
    managers().push_back(manager.get());
    return manager;
}

// Unlike in tableManager, both layers must be given here, as they are used without a check.
ManagerPtr seatedTable(CardLayer* cards, ScoreBoardLayer* board, int clientId, const char* name, int picture)
{
    testing::internal::CaptureStdout();
    ManagerPtr manager = tableManager(cards, nullptr, board, nullptr);
    std::vector<char> message(sz_rfbClientIdentityHeader + sz_rfbClientID);
    RfbMessages::writeClientIdentity(message.data(), RfbClientInfo(clientId, name, "fbid", picture));
    handOver(*manager, message);
    testing::internal::GetCapturedStdout();
    cards->setTable(&manager->getView(), manager.get());
    board->setView(&manager->getView());
    // The check keeps the plain pointer, so the card layer must live as long as the board may ask.
    board->setCardsShownCheck([cards](const std::vector<int>& ids) { return cards->areCardsShown(ids); });
    return manager;
}

void handOver(GameManager& manager, std::vector<char> message)
{
    if (message.empty()) {
        return;
    }
    // Going through unsigned char keeps a type above 127 from turning negative.
    const auto type = static_cast<MsgType>(static_cast<unsigned char>(message[0]));
    int length = static_cast<int>(message.size());
    if (type == rfbClientIdentity) {
        // An identity is passed with its payload length only, though the buffer still starts at
        // the header.
        length -= sz_rfbClientIdentityHeader;
    }
    const std::optional<RfbMessage> decoded = MessageCodec::decode(message);
    if (decoded) {
        manager.OnServerMessage(*decoded, message.data(), length);
    } else {
        manager.OnServerResponse(type, message.data(), length);
    }
}

void updateManagers(std::optional<float> dt)
{
    // By default a frame lasts as long as it did on the wall clock since the last, as in the app.
    static std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
    const auto now = std::chrono::steady_clock::now();
    const float elapsed = std::chrono::duration<float>(now - last).count();
    // Moved on even when `dt` is given, so the next measured frame does not count this one's time
    // again.
    last = now;
    // A copy: a frame may end a test's manager.
    const std::vector<GameManager*> live = managers();
    for (GameManager* manager : live) {
        manager->update(dt.value_or(elapsed));
    }
}

} // namespace clienttest
