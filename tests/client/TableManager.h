#pragma once

#include "screens/GameManager.h"
#include "screens/TableWiring.h"

#include <memory>
#include <optional>
#include <vector>

class CardLayer;
class ConnectionStatusLayer;
class HUDLayer;
class ScoreBoardLayer;

namespace clienttest {

// Forgets a game manager in the frame loop before it goes.
struct ForgetManager {
    void operator()(GameManager* manager) const;
};
using ManagerPtr = std::unique_ptr<GameManager, ForgetManager>;

// A game manager joined to the given layers (any may be null), as the table scene joins them.
// While it lives, every wait of the test support moves it on a frame.
ManagerPtr tableManager(CardLayer* cards, ConnectionStatusLayer* status, ScoreBoardLayer* board, HUDLayer* hud);
// The card table and the score board joined as the table scene joins them, with the player seated
// as `clientId` (the identity's line is kept off the output): the board asks the table whether the
// cards a score counts are face up.
ManagerPtr seatedTable(CardLayer* cards, ScoreBoardLayer* board, int clientId, const char* name, int picture);
// Hands the game manager one whole message as its connection does: decoded by the codec, or as
// bytes when they make no record.
void handOver(GameManager& manager, std::vector<char> message);

// One frame of every game manager tableManager made: `dt` seconds, or as long as the wall clock
// says since the last frame.
void updateManagers(std::optional<float> dt = std::nullopt);

} // namespace clienttest
