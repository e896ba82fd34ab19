#pragma once

#include "engine/Node.h"
#include "engine/Ref.h"
#include "screens/GameViewListener.h"

#include <functional>

class FriendCodePopup;
class GameManager;
class Popup;
class JoinFriendPopup;
class RematchPopup;

// The friend's-table popups of one table, opened and told from the game manager's view: the code
// of a table opened for a friend, the field for a friend's code, and, after a game, the question of
// another between two people, with the match score, above the score board's game-over screen,
// which goes once the new game starts. Draws nothing; it runs on the table's scene. UI thread; it
// must leave the manager (detach) before the manager goes.
class FriendTableFlow : public engine::Node, public GameViewListener {
public:
    // `leave` takes the player back to the menu. None if it cannot be made.
    static FriendTableFlow* create(GameManager* manager, std::function<void()> leave);

    void gameViewChanged(const GameView& view, Change change) override;
    void update(float dt) override;
    // Stops listening; the popups stay until the screen goes.
    void detach();

    FriendCodePopup* codePopup() const { return m_codePopup.get(); }
    JoinFriendPopup* joinPopup() const { return m_joinPopup.get(); }
    RematchPopup* rematchPopup() const { return m_rematchPopup.get(); }

    std::string getDescription() const override { return "FriendTableFlow"; }

protected:
    FriendTableFlow() = default;
    ~FriendTableFlow() override;

private:
    bool init() override;
    void friendChanged(const GameView& view);
    void matchChanged(const GameView& view);
    void showRematch();
    // The score board's game-over screen, while it is up.
    Popup* endPopup() const;
    // The end-of-game popup under the question goes once another game is on its way.
    void dropEndPopup();
    void dropPopup(engine::RefPtr<FriendCodePopup>& popup);

    GameManager* m_manager = nullptr;
    std::function<void()> m_leave;
    engine::RefPtr<FriendCodePopup> m_codePopup;
    engine::RefPtr<JoinFriendPopup> m_joinPopup;
    engine::RefPtr<RematchPopup> m_rematchPopup;
};
