#pragma once

struct GameView;

// What a layer hears from the game manager, on the UI thread, when a part of the view changed.
class GameViewListener {
public:
    enum class Change { State, Clients, TurnLimits, Chat, Link, DealCheck, Friend };

    virtual ~GameViewListener() = default;
    virtual void gameViewChanged(const GameView& view, Change change) = 0;
};
