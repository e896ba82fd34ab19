#pragma once

#include "engine/Geometry.h"
#include "model/CribbageGameState.h"
#include "model/RFBGameStateClass.h"
#include "net/RFBClientListClass.h"
#include "ui/VoLayer.h"

#include <deque>
#include <map>
#include <functional>
#include <memory>

#include "engine/Ref.h"
#include "screens/GameViewListener.h"
#include "screens/TableActions.h"
#include "screens/TurnLimitClocks.h"
#include <optional>
#include <string>
#include <utility>

namespace engine {
class Label;
class Node;
class Ref;
}  // namespace engine
class Popup;
class ProfilePicSprite;
class ScreenNavigator;
class VoCircleTimer;
class VoSprite;

// The layer behind the cards: the table, the board with both tracks of 120 holes and the two
// pegs, both players' pictures with names and scores, the count on the table, the crib marker, a
// turn timer per player, the "Go!" marks, the points just scored and each player's score line of
// the phase on screen (the pegging, each show), and the win or loss popup at the end of a game.
//
// Points, scores, pegs and lines wait until the cards they count are face up on the table (asked
// through the cards-shown check, when one is set), so nothing is scored before it can be seen.
//
// UI thread only: what the game manager's view tells of is copied in and taken up on the next frame.
class ScoreBoardLayer : public VoLayer, public GameViewListener {
public:
    // The number of holes of one track.
    static constexpr int kHolesPerTrack = 120;
    // Seconds a player has for a move while pegging.
    static constexpr float kTurnSeconds = 20.0f;
    // Tag of the end-of-game popups; their OK leaves the table.
    static constexpr int kEndPopupTag = 0;

    // None when the art cannot be loaded. The end-of-game popups' OK asks `navigator` for the
    // main menu; without one it only closes the popup.
    static ScoreBoardLayer* create(ScreenNavigator* navigator = nullptr);
    // A layer without nodes still takes states and lists over; create() builds the board. Public,
    // like the destructor, so the hand-over also works for a layer that is a plain object.
    ScoreBoardLayer();
    ~ScoreBoardLayer() override;
    bool init() override;

    // The table's view (the player's id); not owned, may be null.
    void setView(const GameView* view) { m_view = view; }
    // Where the game-over screen's "Play again" goes; not owned, may be null.
    void setActions(TableActions* actions) { m_actions = actions; }

    // Copies the state in and sets the new-data flag.
    void gameStateFromServer(const RFBGameStateClass& state);
    // The list becomes the client list copy; sets the new-data flag.
    void ClientListFromServer(RFBClientListClass& list);
    // The state, the names and the turn limits.
    void gameViewChanged(const GameView& view, Change change) override;
    // The server's running turn limits, shown on the two turn timers instead of the table's own
    // pegging timer.
    void turnLimitFromServer(const std::vector<RfbTurnLimitEntry>& entries);
    TurnLimitClocks& getTurnLimitClocks() { return m_turnLimits; }
    // When a state or a list arrived since the last call, runs `apply` on both copies and clears
    // the flag. Returns whether it ran.
    bool applyNewData(const std::function<void(const CribbageGameState&, const RFBClientListClass&)>& apply);

    // Answers whether every one of the given cards is face up on the table.
    using CardsShownCheck = std::function<bool(const std::vector<int>& cardIds)>;
    void setCardsShownCheck(CardsShownCheck check) { m_cardsShown = std::move(check); }
    // Longest that scoring waits for its cards, in seconds of frames, should a card never turn.
    static constexpr double kLongestCardWait = 4.0;

    // Applies what arrived since the last frame, once the game has left the idle stage, and shows
    // what was scored once its cards are face up.
    void onBeforeDraw() override;

    // The steps of an update, in the order the frame hook runs them; 
    void setHandPositions();
    void updateNameLabels();
    void updateTimer();
    void updateGoLabels();
    void setCribPosition();
    void updateTableCount();
    // Sends each peg to the hole of its seat's score.
    void updatePegPositions(int bottomScore, int topScore);
    // Queues what the state copy scored: its lines, the seats' scores and the cards they count.
    void queueScores();
    // Shows the queued scoring, in order, as far as its cards are face up.
    void showQueuedScores();

    // Where the hole of `score` lies on the bottom player's track (true) or the top player's.
    // Score 0 is one step left of hole 1, where the pegs start.
    engine::Vec2 getPositionForScore(int score, bool bottomTrack) const;

    // The game-over screen: who won, the final score and margin, a skunk, the games won at this
    // table, "Play again" and "Menu". Once a game.
    void showGameOver();
    // The games each seat has won at this table: the player's own, the other's.
    std::pair<int, int> getGamesWon() const { return {m_gamesMine, m_gamesTheirs}; }
    // Opaque at once, flashed red twice, then faded out.
    void showTintAnimationOnNode(engine::Node* node);
    // Stretches the background over the window and places the crib marker.
    void setPositions();
    // Places every part for the window's shape, from its table layout (again, after the window
    // changed shape).
    void relayout();
    // The OK (or close) of an end-of-game popup: dismisses it and goes back to the main menu.
    void click(engine::Ref* sender);
    // The game-over screen's buttons: "Play again" stays for the next game, "Menu" leaves.
    void gameOverChoice(engine::Ref* sender);

    std::string getDescription() const override { return "ScoreBoardLayer"; }

    int getBottomHandId() const { return m_bottomHandId; }
    int getTopHandId() const { return m_topHandId; }
    VoSprite* getBoard() const { return m_board; }
    float getBoardScale() const { return m_boardScale; }
    VoSprite* getCribMarker() const { return m_crib; }
    VoSprite* getBottomPeg() const { return m_bottomPeg; }
    VoSprite* getTopPeg() const { return m_topPeg; }
    // Hole of a score from 1 to 120 on a track; null otherwise.
    VoSprite* getHole(int score, bool bottomTrack) const;
    VoCircleTimer* getBottomTimer() const { return m_bottomTimer; }
    VoCircleTimer* getTopTimer() const { return m_topTimer; }
    engine::Label* getBottomPoints() const { return m_bottomPoints; }
    engine::Label* getTopPoints() const { return m_topPoints; }
    engine::Label* getBottomKeptLine() const { return m_bottomKeptLine; }
    engine::Label* getTopKeptLine() const { return m_topKeptLine; }
    engine::Label* getBottomShownLine() const { return m_bottomShownLine; }
    engine::Label* getTopShownLine() const { return m_topShownLine; }
    engine::Label* getBottomGo() const { return m_bottomGo; }
    engine::Label* getTopGo() const { return m_topGo; }
    engine::Label* getCount() const { return m_count; }
    ProfilePicSprite* getBottomPicture() const { return m_bottomPicture; }
    ProfilePicSprite* getTopPicture() const { return m_topPicture; }

private:
    // What one state scored, waiting for its cards.
    struct Scoring {
        GameStateStage stage = STAGE_IDLE;
        // Lines of one phase replace each other; a new phase clears both sides' lines first.
        int phase = 0;
        std::vector<RFBHandClass> lines;
        std::string text;
        int total = 0;
        bool bottomScorer = false;
        std::optional<int> bottomScore;
        std::optional<int> topScore;
        std::vector<int> cards;
        // Frame time the wait began; negative until it reaches the front of the queue.
        double waitingSince = -1.0;
    };
    void startScoring(Scoring& scoring);
    void showScoring(const Scoring& scoring);

    // The nodes from the background to the GO marks, then setPositions.
    bool initializeLayout();
    // Where a peg stands for a score.
    engine::Vec2 pegPosition(const VoSprite* peg, int score, bool bottomTrack) const;
    bool addHoles();
    bool addPegs();
    bool addCount();
    bool addPictures();
    // The pegs and the crib marker slide up into place when the layer comes on screen.
    void InitializeInitialAnimation();

    // The player's own client id, none without a game manager.
    std::optional<int> localPlayerId() const;
    // The text of the score lines of the state copy, joined with ", ", and their total.
    std::string scoreLineText(int& total) const;
    // An end-of-game popup whose OK comes back to click() while this layer lives.
    void showEndPopup(const char* title, const char* text);
    // The drawn size of the board or of a hole or peg on it.
    engine::Size onBoard(const engine::Node* node) const;
    // Starts a peg's hop to `target` unless it stands there already.
    void hopPegTo(VoSprite* peg, const engine::Vec2& target);

    const GameView* m_view = nullptr;
    // Not owned; the app's, which outlives the table.
    ScreenNavigator* m_navigator = nullptr;
    bool m_newData = false;
    CribbageGameState m_state;
    RFBClientListClass m_clientList;
    // Read once per update.
    std::optional<int> m_localId;
    // Not owned: the table's game manager.
    TableActions* m_actions = nullptr;
    // The game-over screen of the game just ended, shown once; cleared by the next game.
    bool m_gameOverShown = false;
    engine::RefPtr<Popup> m_gameOverPopup;
    int m_gamesMine = 0;
    // Cards on the table in the count when last laid out, to hear each one laid.
    int m_cardsLaid = 0;
    // The points last heard, so a state told again is not.
    std::string m_lastHeardScoring;
    // The name the player's own seat had last under their own name.
    std::string m_ownName;
    // The picture each seat, and each person by name, has shown in this game.
    std::map<int, int> m_seatPictures;
    std::map<std::string, int> m_namePictures;
    // The stage the names were last shown at: a game begins when it turns to STAGE_NEW_GAME.
    GameStateStage m_namesStage = STAGE_IDLE;
    int m_gamesTheirs = 0;
    int m_bottomHandId = -1;
    int m_topHandId = -1;
    // Cleared by the destructor, so a popup that outlives the layer no longer calls it.
    std::shared_ptr<ScoreBoardLayer*> m_self;
    CardsShownCheck m_cardsShown;
    std::deque<Scoring> m_scorings;
    // The phase whose lines are on screen.
    int m_linesPhase = -1;

    VoSprite* m_background = nullptr;
    VoSprite* m_board = nullptr;
    // 1 unless the window is too narrow for the board.
    float m_boardScale = 1.0f;
    // The scores the pegs were last sent to (bottom, top); none while they wait at the start.
    std::optional<std::pair<int, int>> m_pegScores;
    // The shown line's height as made, empty (it sets the gap to the kept line).
    float m_lineHeight = 0.0f;
    VoSprite* m_crib = nullptr;
    VoCircleTimer* m_bottomTimer = nullptr;
    VoCircleTimer* m_topTimer = nullptr;
    TurnLimitClocks m_turnLimits;
    engine::Label* m_bottomPoints = nullptr;
    engine::Label* m_topPoints = nullptr;
    engine::Label* m_bottomKeptLine = nullptr;
    engine::Label* m_topKeptLine = nullptr;
    engine::Label* m_bottomShownLine = nullptr;
    engine::Label* m_topShownLine = nullptr;
    engine::Label* m_bottomGo = nullptr;
    engine::Label* m_topGo = nullptr;
    std::vector<VoSprite*> m_topHoles;
    std::vector<VoSprite*> m_bottomHoles;
    VoSprite* m_topPeg = nullptr;
    VoSprite* m_bottomPeg = nullptr;
    VoSprite* m_countBackground = nullptr;
    engine::Label* m_count = nullptr;
    ProfilePicSprite* m_bottomPicture = nullptr;
    ProfilePicSprite* m_topPicture = nullptr;
};
