#pragma once

#include "engine/Geometry.h"

// Where the parts of the game table lie, for one shape of window: one record for a window wider
// than tall, one for a window taller than wide, chosen from the design area's shape. The layers
// read their places from it and nothing else about the orientation.
//
// Positions are of centres, in units of the design area (W x H), origin bottom left. Sizes of art
// and text are the same in both orientations; the portrait table is narrower and taller, its
// player's cards overlap a little and the other seat's lie small along the top.
struct TableLayout {
    // A place for a node whose size counts: its centre is `at` moved by `align` times its size, so
    // (0.5, -0.5) puts its top-left corner at `at`.
    struct Anchored {
        engine::Vec2 at;
        engine::Vec2 align;
        engine::Vec2 centreFor(const engine::Size& size) const
        {
            return engine::Vec2(at.x + align.x * size.width, at.y + align.y * size.height);
        }
    };

    // The record for a design area of this size.
    static TableLayout forArea(const engine::Size& win);
    // The record for GameConfig's window.
    static TableLayout current();

    bool portrait = false;

    // The card table. "Card heights" are of a card at scale 1.
    engine::Vec2 deck;
    float deckStep = 0.1f;
    float deckScale = 0.7f;
    engine::Vec2 cut;
    float cutStep = 0.0f;
    float countY = 0.0f;
    // The count's row is centred here or further right, so its first card keeps clear of
    // `countClearLeft` by the margin.
    float countMinX = 0.0f;
    float countClearLeft = 0.0f;
    float countStep = 0.0f;
    float countScale = 0.7f;
    engine::Vec2 cribBottom;
    engine::Vec2 cribTop;
    float cribStep = 0.0f;
    float cribScale = 0.6f;
    // Earlier counts: in a row from the left edge beside the count, on the side away from the crib;
    // or at `wasteY` whoever has the crib, when that is set.
    float wasteY = -1.0f;
    float bottomHandX = 0.0f;
    // The bottom row's centre above the bottom edge, in card heights.
    float bottomHandLift = 0.55f;
    float bottomHandStep = 0.0f;
    float bottomHandScale = 1.0f;
    float topHandX = 0.0f;
    // The top row's centre below the top edge, in card heights.
    float topHandDrop = 0.3f;
    // Before the top hand's scale.
    float topHandStep = 0.0f;
    float topHandScale = 0.5f;
    // The cribber's own cards set aside while the crib is shown: their row's left edge, and its
    // centre's height (below 0: against the seat's edge of the window).
    float asideBottomLeft = 0.0f;
    float asideTopLeft = 0.0f;
    float asideBottomY = -1.0f;
    float asideTopY = -1.0f;
    // The hint button and its advice; the advice wraps at this width (0: one line).
    engine::Vec2 hintButton;
    // At least this tall, for a finger (0: as its text makes it).
    float hintButtonHeight = 0.0f;
    engine::Vec2 hintAdvice;
    float hintAdviceWidth = 0.0f;

    // The score board.
    engine::Vec2 board;
    // The board's widest share of the window's width: a wider board is shrunk, with its holes.
    float boardMaxShare = 0.86f;
    float cribBoxScale = 1.0f;
    engine::Vec2 bottomTimer;
    engine::Vec2 topTimer;
    engine::Vec2 bottomPoints;
    engine::Vec2 topPoints;
    engine::Vec2 bottomLine;
    engine::Vec2 topLine;
    // The shown score lines wrap at this width (0: one line, however long).
    float lineWidth = 0.0f;
    engine::Vec2 bottomGo;
    engine::Vec2 topGo;
    engine::Vec2 count;
    float pictureScale = 0.85f;
    // By their scaled sizes; the top one by the bottom one's width.
    Anchored bottomPicture;
    Anchored topPicture;

    // The table controls.
    Anchored okButton;
    // Sends the cards chosen for the crib; clear of the raised cards and the board.
    Anchored throwButton;
    Anchored homeButton;
    Anchored explainButton;
    Anchored chatButton;
    engine::Vec2 tableNote;
    float tableNoteWidth = 0.0f;
    // The strip of the server's notices: its centre and width.
    engine::Vec2 noticeStrip;
    float noticeWidth = 0.0f;

    // Players and chat. The status line ("Connection Error!") starts at `status`'s x, centred
    // on its y.
    engine::Vec2 status;
    // The other seat's chat line, by the bubble's size; the player's own line.
    Anchored chatBubble;
    engine::Vec2 ownBubble;
    engine::Vec2 reconnecting;
};
