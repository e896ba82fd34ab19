#include "screens/TableLayout.h"

#include "display/GameConfig.h"

namespace {

using engine::Vec2;

// The table as it has always been laid out on a landscape window.
TableLayout landscapeTable(float W, float H)
{
    TableLayout t;
    t.portrait = false;
    t.deck = Vec2(0.9f * W, 0.5f * H);
    t.cut = Vec2(0.5f * W, 0.5f * H);
    t.cutStep = W / 100.0f;
    t.countY = 0.5f * H;
    t.countMinX = 0.15f * W;
    t.countClearLeft = 0.0f;
    t.countStep = W / 30.0f;
    t.cribBottom = Vec2(0.1f * W, 0.25f * H);
    t.cribTop = Vec2(0.1f * W, 0.75f * H);
    t.cribStep = W / 100.0f;
    // Between the crib box (right edge near 0.15 W) and the bottom turn timer (left edge near
    // 0.83 W), six cards a ninth of the width apart.
    t.bottomHandX = 0.49f * W;
    t.bottomHandStep = W / 9.0f;
    t.topHandX = 0.5f * W;
    t.topHandStep = W / 9.0f;
    // Clear of the crib box and of the corner buttons.
    t.asideBottomLeft = 40.0f;
    t.asideTopLeft = 0.07f * W;
    // Right of the player's hand, below the deck; the advice just above the hand.
    t.hintButton = Vec2(0.9f * W, 0.3f * H);
    t.hintAdvice = Vec2(0.5f * W, 0.36f * H);

    t.board = Vec2(0.55f * W, 0.54f * H);
    // Right of the player's six dealt cards.
    t.bottomTimer = Vec2(0.86f * W, 0.2f * H);
    t.topTimer = Vec2(0.7f * W, 0.78f * H);
    t.bottomPoints = Vec2(0.7f * W, 0.3f * H);
    t.topPoints = Vec2(0.7f * W, 0.78f * H);
    t.bottomLine = Vec2(0.5f * W, 0.34f * H);
    t.topLine = Vec2(0.5f * W, 0.72f * H);
    t.bottomGo = Vec2(0.3f * W, 0.3f * H);
    t.topGo = Vec2(0.3f * W, 0.75f * H);
    t.count = Vec2(0.2f * W, H / 3.0f);
    t.bottomPicture = {Vec2(W, 0.0f), Vec2(-1.0f, 0.5f)};
    t.topPicture = {Vec2(W, H), Vec2(-1.0f, -0.5f)};

    t.okButton = {Vec2(0.8f * W, 0.2f * H), Vec2(0.0f, 0.0f)};
    t.throwButton = {Vec2(0.75f * W, 0.36f * H), Vec2(0.0f, 0.0f)};
    t.homeButton = {Vec2(0.0f, H), Vec2(0.5f, -0.5f)};
    t.explainButton = {Vec2(0.0f, 0.4f * H), Vec2(0.5f, 0.0f)};
    t.chatButton = {Vec2(0.8f * W, 0.95f * H), Vec2(-0.5f, -0.5f)};
    // Above the middle of the board, clear of the spread deck and of both hands.
    t.tableNote = Vec2(0.5f * W, 0.68f * H);
    // Below the other seat's cards, between the crib box and the other seat's turn timer, above
    // its score line.
    t.noticeStrip = Vec2(0.44f * W, 0.79f * H);
    t.noticeWidth = 0.42f * W;

    // Beside the home button in the top-left corner (60 units wide): the names sit at the
    // right, the chat at the top centre, and the line must never cover either.
    t.status = Vec2(60.0f + 8.0f, H - 30.0f);
    // Against the top edge, in the middle.
    t.chatBubble = {Vec2(0.5f * W, H), Vec2(0.0f, -0.5f)};
    // Above the player's own cards and below the board.
    t.ownBubble = Vec2(0.5f * W, 0.36f * H);
    t.reconnecting = Vec2(0.5f * W, 0.62f * H);
    return t;
}

// A phone held upright, laid out from the bottom edge up, where the thumbs are: the player's own
// cards, a row of controls (buttons, turn timer, picture), the count with the crib box beside
// it, the earlier counts, the board; above the board the deck and the other seat's timer, and
// along the top edge the other seat's small cards and picture with the home and chat buttons.
// The bands keep their distance from the bottom; the room the window's length adds goes between
// the board and the top.
TableLayout portraitTable(float W, float H)
{
    // Fixed distances are given for the app's portrait area, 512 units wide, and follow a window
    // of another width.
    const float u = W / 512.0f;
    const float controlsY = 220.0f * u;
    const float countY = 350.0f * u;
    const float wasteY = 477.0f * u;
    const float boardY = 630.0f * u;
    // The band between the board's top (about 710) and the other seat's cards (about 97 below
    // the top edge).
    const float upperY = (733.0f * u + H - 97.0f * u) / 2.0f;
    // The crib box at three quarters of its size: 98 units wide, 10 from the left edge.
    const float cribX = 59.0f * u;
    const float cribRight = 108.0f * u;

    TableLayout t;
    t.portrait = true;
    t.deck = Vec2(0.885f * W, upperY);
    t.cut = Vec2(0.5f * W, boardY);
    // All 52 cards across the width, inside the edges.
    t.cutStep = 0.0151f * W;
    t.countY = countY;
    t.countMinX = 0.0f;
    t.countClearLeft = cribRight;
    t.countStep = 32.0f * u;
    t.cribBottom = Vec2(cribX, countY);
    t.cribTop = Vec2(cribX, upperY);
    t.cribStep = W / 100.0f;
    t.cribScale = 0.45f;
    t.wasteY = wasteY;
    // Six cards at three quarters of their size, overlapping by a quarter, across the width.
    t.bottomHandX = 0.5f * W;
    t.bottomHandLift = 0.44f;
    t.bottomHandStep = 0.152f * W;
    t.bottomHandScale = 0.75f;
    // Six small cards between the home and chat buttons and the other seat's picture with its name
    // above it, which may be wider than the picture. A row's anchor lies half a step right of its
    // middle.
    t.topHandX = 0.531f * W;
    t.topHandStep = 0.244f * W;
    t.topHandScale = 0.4f;
    // Right of the crib box: at the bottom where the count lay.
    t.asideBottomLeft = cribRight + 10.0f * u;
    t.asideTopLeft = cribRight + 10.0f * u;
    t.asideBottomY = countY;
    // Just under the other seat's row, clear of its crib box, timer and the deck.
    t.asideTopY = H - 146.0f * u;
    // The hint button takes the OK button's place: the one shows while cards are chosen, the
    // other while they are shown.
    t.hintButton = Vec2(0.35f * W, controlsY);
    t.hintButtonHeight = 64.0f * u;
    t.hintAdvice = Vec2(0.5f * W, wasteY);
    t.hintAdviceWidth = 0.9f * W;

    t.board = Vec2(0.5f * W, boardY);
    t.boardMaxShare = 0.94f;
    t.cribBoxScale = 0.75f;
    t.bottomTimer = Vec2(0.7f * W, controlsY);
    t.topTimer = Vec2(0.7f * W, upperY);
    t.bottomPoints = Vec2(0.8f * W, wasteY);
    t.topPoints = Vec2(0.5f * W, upperY + 20.0f * u);
    // The shown line lies a line above the kept one at the bottom, below it at the top: just
    // under and just over the board.
    t.bottomLine = Vec2(0.5f * W, 502.0f * u);
    t.topLine = Vec2(0.5f * W, 758.0f * u);
    // A show of many items takes two lines rather than run past the edges.
    t.lineWidth = 0.94f * W;
    t.bottomGo = Vec2(0.62f * W, wasteY);
    t.topGo = Vec2(0.5f * W, upperY - 35.0f * u);
    t.count = Vec2(W - 54.0f * u, countY);
    t.pictureScale = 0.55f;
    // Far enough in that a name of ten letters, wider than the picture, stays in the window.
    t.bottomPicture = {Vec2(W - 58.0f * u, controlsY), Vec2(0.0f, 0.0f)};
    t.topPicture = {Vec2(W - 58.0f * u, H - 4.0f * u), Vec2(0.0f, -0.5f)};

    t.okButton = {Vec2(0.35f * W, controlsY), Vec2(0.0f, 0.0f)};
    // In the count's row, empty while the cards are chosen.
    t.throwButton = {Vec2(0.5f * W, countY), Vec2(0.0f, 0.0f)};
    t.homeButton = {Vec2(0.0f, H), Vec2(0.5f, -0.5f)};
    t.explainButton = {Vec2(8.0f * u, controlsY), Vec2(0.5f, 0.0f)};
    // Under the home button, left of the other seat's cards.
    t.chatButton = {Vec2(0.0f, H - 75.0f * u), Vec2(0.5f, -0.5f)};
    // Between the crib box and the other seat's timer; only while cutting and dealing, when
    // nothing else is there.
    t.tableNote = Vec2(0.42f * W, upperY);
    t.tableNoteWidth = 0.4f * W;
    // Just over the other seat's score line, left of the deck and clear of its timer.
    t.noticeStrip = Vec2(0.37f * W, 808.0f * u);
    t.noticeWidth = 0.66f * W;

    // Under the chat button, clear of the other seat's cards.
    t.status = Vec2(10.0f * u, H - 160.0f * u);
    // Over the board, the one thing as wide that hides nothing a player needs for a few seconds;
    // the player's own line below it.
    t.chatBubble = {Vec2(0.5f * W, boardY + 30.0f * u), Vec2(0.0f, 0.0f)};
    t.ownBubble = Vec2(0.5f * W, wasteY);
    t.reconnecting = Vec2(0.5f * W, boardY);
    return t;
}

}  // namespace

TableLayout TableLayout::forArea(const engine::Size& win)
{
    return win.height > win.width ? portraitTable(win.width, win.height) : landscapeTable(win.width, win.height);
}

TableLayout TableLayout::current()
{
    return forArea(GameConfig::Ins()->m_winSize);
}
