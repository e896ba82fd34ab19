#pragma once

class CardLayer;
class ConnectionStatusLayer;
class GameManager;
class HUDLayer;
class ScoreBoardLayer;

// Joins a table's layers to its game manager: each listens to the manager's view, reads the
// player's id there and sends through the manager; the controls' chat popup shows the chat
// display's lines. Any layer may be missing. The layers are told in the order the game manager's
// messages have always reached them: the card table, the chat display, the score board, the
// controls.
namespace TableWiring {

void join(GameManager& manager, CardLayer* cards, ConnectionStatusLayer* status, ScoreBoardLayer* board,
          HUDLayer* hud);
// Undoes join, before the game manager goes.
void leave(GameManager& manager, CardLayer* cards, ConnectionStatusLayer* status, ScoreBoardLayer* board,
           HUDLayer* hud);

} // namespace TableWiring
