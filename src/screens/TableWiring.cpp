/*
 * Hands each layer present its pointers into the game manager and registers it as a listener, or
 * takes both back. The view pointer refers to the manager's own object, so leave must run while
 * the manager still exists.
 */
#include "screens/TableWiring.h"

#include "screens/CardLayer.h"
#include "screens/ConnectionStatusLayer.h"
#include "screens/GameManager.h"
#include "screens/HUDLayer.h"
#include "screens/ScoreBoardLayer.h"

namespace TableWiring {

// The order of the addListener calls is the order the layers are told in, so moving a block
// changes which layer hears a message first.
void join(GameManager& manager, CardLayer* cards, ConnectionStatusLayer* status, ScoreBoardLayer* board,
          HUDLayer* hud)
{
    const GameView* view = &manager.getView();
    if (cards != nullptr) {
        cards->setTable(view, &manager);
        manager.addListener(cards);
    }
    if (status != nullptr) {
        manager.addListener(status);
    }
    if (board != nullptr) {
        board->setView(view);
        board->setActions(&manager);
        manager.addListener(board);
    }
    if (hud != nullptr) {
        hud->setTable(view, &manager);
        hud->setStatusLayer(status);
        manager.addListener(hud);
    }
}

// Clears the borrowed pointers before ending each layer's listening, so no layer keeps one
// afterwards.
void leave(GameManager& manager, CardLayer* cards, ConnectionStatusLayer* status, ScoreBoardLayer* board,
           HUDLayer* hud)
{
    if (cards != nullptr) {
        cards->setTable(nullptr, nullptr);
        manager.removeListener(cards);
    }
    if (status != nullptr) {
        manager.removeListener(status);
    }
    if (board != nullptr) {
        board->setView(nullptr);
        board->setActions(nullptr);
        manager.removeListener(board);
    }
    if (hud != nullptr) {
        hud->setTable(nullptr, nullptr);
        hud->setStatusLayer(nullptr);
        manager.removeListener(hud);
    }
}

} // namespace TableWiring
