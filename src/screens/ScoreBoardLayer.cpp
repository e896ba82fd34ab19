#include "screens/ScoreBoardLayer.h"

#include "display/GameConfig.h"
#include "display/UserPreferences.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "model/GameStateStage.h"
#include "model/GameText.h"
#include "model/HandIds.h"
#include "screens/GameView.h"
#include "screens/PeggingHoles.h"
#include "screens/ProfilePicSprite.h"
#include "screens/ScreenNavigator.h"
#include "screens/TableLayout.h"
#include "screens/GameOverFacts.h"
#include "screens/SoundEffects.h"
#include "ui/GenericTextPopup.h"
#include "ui/GenericTwoButtonPopup.h"
#include "ui/VoCircleTimer.h"
#include "ui/VoSprite.h"
#include "ui/VoUI.h"
#include "util/UtilityFuncsCPP.h"

#include <algorithm>
#include <tuple>
#include <cstdio>

namespace {

// A status text id: the seat has said GO.
constexpr int kGoTextId = 13;
// Holes of a track: every score from 1 to 120; 121 wins and lies one step past hole 120.
constexpr int kWinningScore = 121;

using engine::Vec2;

// Score lines belong to a phase of the deal; those of an earlier phase leave the board.
// What the server calls a seat it plays for a person.
const char* const kTakeoverPrefix = "Bot for ";

// Score lines belong to a phase of the deal; those of an earlier phase leave the board.
int phaseOf(GameStateStage stage)
{
    switch (stage) {
    case STAGE_START_CARD:
    case STAGE_PEGGING:
    case STAGE_COUNT_OVER:
    case STAGE_PEGGING_DONE:
        return STAGE_PEGGING;
    // The pending stage already belongs to the game over phase, so moving from one to the other
    // does not clear the lines again.
    case STAGE_GAME_OVER_PENDING:
        return STAGE_GAME_OVER;
    default:
        return stage;
    }
}

}  // namespace

ScoreBoardLayer* ScoreBoardLayer::create(ScreenNavigator* navigator)
{
    auto* layer = new ScoreBoardLayer();
    layer->m_navigator = navigator;
    return finishCreate(layer);
}

// The shared cell holds a pointer back to this layer. Popup callbacks keep a copy of the cell, and
// the destructor empties it, so a callback that outlives the layer finds null instead of a dead
// pointer.
ScoreBoardLayer::ScoreBoardLayer() : m_self(std::make_shared<ScoreBoardLayer*>(this)) {}

ScoreBoardLayer::~ScoreBoardLayer()
{
    *m_self = nullptr;
}

bool ScoreBoardLayer::init()
{
    if (!VoLayer::init()) {
        return false;
    }
    m_bottomHandId = -1;
    m_topHandId = -1;
    m_view = nullptr;
    m_newData = false;
    if (!initializeLayout()) {
        return false;
    }
    m_state = CribbageGameState();
    if (!addHoles() || !addPegs() || !addCount() || !addPictures()) {
        return false;
    }
    relayout();
    InitializeInitialAnimation();
    return true;
}

bool ScoreBoardLayer::initializeLayout()
{
    const GameConfig* config = GameConfig::Ins();
    const std::string grobold = config->getFontName("GROBOLD");

    m_background = VoSprite::create("score_board_layer/game_bg.png");
    m_board = VoSprite::create("score_board_layer/board.png");
    m_crib = VoSprite::create("score_board_layer/crib.png");
    m_bottomTimer = VoCircleTimer::create();
    m_topTimer = VoCircleTimer::create();
    const float xlarge = config->getAbsoluteFontSize(FONTSIZE_XLARGE);
    m_bottomPoints = engine::Label::create("0", "HelveticaNeue-Bold", xlarge);
    m_topPoints = engine::Label::create("0", "HelveticaNeue-Bold", xlarge);
    const float medium = config->getAbsoluteFontSize(FONTSIZE_MEDIUM);
    m_bottomKeptLine = engine::Label::create(" ", grobold, medium);
    m_topKeptLine = engine::Label::create(" ", grobold, medium);
    const float tiny = config->getAbsoluteFontSize(FONTSIZE_TINY);
    m_bottomShownLine = engine::Label::create("", grobold, tiny);
    m_topShownLine = engine::Label::create("", grobold, tiny);
    const float large = config->getAbsoluteFontSize(FONTSIZE_LARGE);
    m_bottomGo = engine::Label::create("Go!", "HelveticaNeue-Bold", large);
    m_topGo = engine::Label::create("Go!", "HelveticaNeue-Bold", large);
    if (m_background == nullptr || m_board == nullptr || m_crib == nullptr || m_bottomTimer == nullptr ||
        m_topTimer == nullptr || m_bottomPoints == nullptr || m_topPoints == nullptr ||
        m_bottomKeptLine == nullptr || m_topKeptLine == nullptr || m_bottomShownLine == nullptr ||
        m_topShownLine == nullptr || m_bottomGo == nullptr || m_topGo == nullptr) {
        return false;
    }

    addChild(m_background);
    addChild(m_board);
    addChild(m_crib);
    addChild(m_bottomTimer);
    m_topTimer->setOpacity(200);
    addChild(m_topTimer);
    if (!m_turnLimits.attach(this, m_bottomTimer, m_topTimer)) {
        return false;
    }

    m_bottomPoints->setOpacity(0);
    addChild(m_bottomPoints);
    m_topPoints->setOpacity(0);
    addChild(m_topPoints);

    // The kept lines only hold text; the shown lines sit just beside them.
    m_bottomKeptLine->setVisible(false);
    addChild(m_bottomKeptLine);
    m_topKeptLine->setVisible(false);
    addChild(m_topKeptLine);
    m_lineHeight = m_bottomShownLine->getContentSize().height;
    m_bottomShownLine->setOpacity(150);
    addChild(m_bottomShownLine);
    m_topShownLine->setOpacity(150);
    addChild(m_topShownLine);

    m_bottomGo->setOpacity(0);
    addChild(m_bottomGo);
    m_topGo->setOpacity(0);
    addChild(m_topGo);
    return true;
}

void ScoreBoardLayer::relayout()
{
    const engine::Size win = GameConfig::Ins()->m_winSize;
    const TableLayout layout = TableLayout::current();
    setContentSize(win);
    m_background->setPosition(Vec2(0.5f * win.width, 0.5f * win.height));
    m_board->setPosition(layout.board);
    // A board wider than its share of the window is shrunk, with its holes and pegs, until it fits.
    const float boardWidth = m_board->getContentSize().width;
    m_boardScale = boardWidth > 0.0f ? std::min(1.0f, layout.boardMaxShare * win.width / boardWidth) : 1.0f;
    m_board->setScale(m_boardScale);
    m_crib->setScale(layout.cribBoxScale);
    m_bottomTimer->setPosition(layout.bottomTimer);
    m_topTimer->setPosition(layout.topTimer);
    m_turnLimits.placeAtTimers();
    m_bottomPoints->setPosition(layout.bottomPoints);
    m_topPoints->setPosition(layout.topPoints);
    m_bottomKeptLine->setPosition(layout.bottomLine);
    m_topKeptLine->setPosition(layout.topLine);
    const float gap = m_bottomKeptLine->getContentSize().height / 2.0f + m_lineHeight;
    m_bottomShownLine->setPosition(m_bottomKeptLine->getPosition() + Vec2(0.0f, gap));
    m_topShownLine->setPosition(m_topKeptLine->getPosition() - Vec2(0.0f, gap));
    m_bottomShownLine->setDimensions(layout.lineWidth, 0.0f);
    m_topShownLine->setDimensions(layout.lineWidth, 0.0f);
    m_bottomGo->setPosition(layout.bottomGo);
    m_topGo->setPosition(layout.topGo);
    for (bool bottomTrack : {false, true}) {
        const std::vector<VoSprite*>& holes = bottomTrack ? m_bottomHoles : m_topHoles;
        for (std::size_t i = 0; i < holes.size(); ++i) {
            holes[i]->setScale(m_boardScale);
            holes[i]->setPosition(getPositionForScore(static_cast<int>(i) + 1, bottomTrack));
        }
    }
    m_topPeg->setScale(m_boardScale);
    m_bottomPeg->setScale(m_boardScale);
    if (m_pegScores) {
        // Straight to the holes they stand in: nothing hops for a new window.
        m_topPeg->stopAllActions();
        m_bottomPeg->stopAllActions();
        m_topPeg->setPosition(pegPosition(m_topPeg, m_pegScores->second, false));
        m_bottomPeg->setPosition(pegPosition(m_bottomPeg, m_pegScores->first, true));
    } else {
        m_topPeg->setPosition(getPositionForScore(0, false) + Vec2(0.0f, 0.4f * onBoard(m_topPeg).height));
        m_bottomPeg->setPosition(getPositionForScore(0, true) + Vec2(0.0f, 0.4f * onBoard(m_bottomPeg).height));
    }
    m_countBackground->setPosition(layout.count);
    m_count->setPosition(m_countBackground->getPosition());
    m_bottomPicture->setScale(layout.pictureScale);
    m_topPicture->setScale(layout.pictureScale);
    m_bottomPicture->setPosition(layout.bottomPicture.centreFor(m_bottomPicture->getContentSize() * layout.pictureScale));
    m_topPicture->setPosition(layout.topPicture.centreFor(m_bottomPicture->getContentSize() * layout.pictureScale));
    setPositions();
}

bool ScoreBoardLayer::addHoles()
{
    for (bool bottomTrack : {false, true}) {
        std::vector<VoSprite*>& holes = bottomTrack ? m_bottomHoles : m_topHoles;
        holes.clear();
        for (int score = 1; score <= kHolesPerTrack; ++score) {
            VoSprite* hole = VoSprite::create("score_board_layer/hole.png");
            if (hole == nullptr) {
                return false;
            }
            addChild(hole, 1);
            holes.push_back(hole);
        }
    }
    return true;
}

bool ScoreBoardLayer::addPegs()
{
    m_topPeg = VoSprite::create("score_board_layer/peg2.png");
    m_bottomPeg = VoSprite::create("score_board_layer/peg1.png");
    if (m_topPeg == nullptr || m_bottomPeg == nullptr) {
        return false;
    }
    addChild(m_topPeg, 1);
    addChild(m_bottomPeg, 1);
    return true;
}

bool ScoreBoardLayer::addCount()
{
    const GameConfig* config = GameConfig::Ins();
    m_countBackground = VoSprite::create("score_board_layer/count_bg.png");
    // Nothing is on the table before the first card is laid.
    m_count = engine::Label::create("0", "Helvetica", config->getAbsoluteFontSize(FONTSIZE_LARGE));
    if (m_countBackground == nullptr || m_count == nullptr) {
        return false;
    }
    addChild(m_countBackground);
    addChild(m_count);
    return true;
}

bool ScoreBoardLayer::addPictures()
{
    m_bottomPicture = ProfilePicSprite::create("profile_pics/profile_pic0.png");
    m_topPicture = ProfilePicSprite::create("profile_pics/profile_pic0.png");
    if (m_bottomPicture == nullptr || m_topPicture == nullptr) {
        return false;
    }
    addChild(m_bottomPicture);
    addChild(m_topPicture);
    // The player's own seat is theirs from the start: their name, picture and no points yet,
    // while the other seat waits for whoever comes.
    const UserPreferences* preferences = UserPreferences::getInstance();
    if (!preferences->getUserName().empty()) {
        m_bottomPicture->setUserName(preferences->getUserName());
        m_bottomPicture->setScore(0);
        if (preferences->getProfilePicId() >= 0) {
            m_bottomPicture->setProfilePicId(preferences->getProfilePicId());
        }
    }
    return true;
}

void ScoreBoardLayer::InitializeInitialAnimation()
{
    addAnimationToNode(m_topPeg, SlideUp);
    addAnimationToNode(m_bottomPeg, SlideUp);
    addAnimationToNode(m_crib, SlideUp);
}

void ScoreBoardLayer::setPositions()
{
    const engine::Size win = GameConfig::Ins()->m_winSize;
    const engine::Size bg = m_background->getContentSize();
    // The two axes are scaled separately, so the background fills a window of any shape. The test
    // keeps an image without a size from causing a division by zero.
    if (bg.width > 0.0f && bg.height > 0.0f) {
        m_background->setScaleX(win.width / bg.width);
        m_background->setScaleY(win.height / bg.height);
    }
    setCribPosition();
}

void ScoreBoardLayer::gameStateFromServer(const RFBGameStateClass& state)
{
    static_cast<RFBGameStateClass&>(m_state) = state;
    m_newData = true;
}

void ScoreBoardLayer::gameViewChanged(const GameView& view, Change change)
{
    if (change == Change::State) {
        gameStateFromServer(view.state);
    } else if (change == Change::Clients) {
        m_clientList = view.clients;
        m_newData = true;
    } else if (change == Change::TurnLimits) {
        turnLimitFromServer(view.turnLimits);
    }
}

void ScoreBoardLayer::ClientListFromServer(RFBClientListClass& list)
{
    m_clientList = list;
    m_newData = true;
}

bool ScoreBoardLayer::applyNewData(
    const std::function<void(const CribbageGameState&, const RFBClientListClass&)>& apply)
{
    if (!m_newData) {
        return false;
    }
    // Cleared first: news told of while `apply` runs is taken up at the next call.
    m_newData = false;
    apply(m_state, m_clientList);
    return true;
}

std::optional<int> ScoreBoardLayer::localPlayerId() const
{
    if (m_view == nullptr) {
        return std::nullopt;
    }
    return m_view->myClientId;
}

void ScoreBoardLayer::onBeforeDraw()
{
    if (m_board == nullptr) {
        return;
    }
    const std::optional<int> me = localPlayerId();
    {
        if (m_newData && m_state.getGameStage() != STAGE_IDLE) {
            m_localId = me;
            setHandPositions();
            updateNameLabels();
            queueScores();
            updateTimer();
            updateGoLabels();
            setCribPosition();
            updateTableCount();
            m_newData = false;
        }
    }
    // A game-over screen closed otherwise than by its buttons (the back key) stays at the table.
    if (m_gameOverPopup && !m_gameOverPopup->isRunning()) {
        gameOverChoice(nullptr);
    }
    m_turnLimits.frame(m_bottomHandId, m_topHandId);
    // A ring stands for a limit the seat is playing against; with none it is not shown at all.
    m_bottomTimer->setVisible(m_bottomTimer->isRunning());
    m_topTimer->setVisible(m_topTimer->isRunning());
    showQueuedScores();
}

void ScoreBoardLayer::turnLimitFromServer(const std::vector<RfbTurnLimitEntry>& entries)
{
    m_turnLimits.limitsFromServer(entries);
}

void ScoreBoardLayer::setHandPositions()
{
    // With seats 2 and 5, a local player in seat 5 gets 5 at the bottom and 2 at the top. A local
    // id without a hand in the state is treated like a watcher, who gets 2 at the bottom and 5 at
    // the top.
    const RFBHandClass* own = m_localId ? m_state.getHandByID(*m_localId) : nullptr;
    int bottom = -1;
    if (own != nullptr) {
        bottom = own->getId();
    } else {
        // Someone watching sees the seat with the lower id at the bottom, as on the card table.
        for (const RFBHandClass& hand : m_state.hands) {
            if (hand.IsPlayer() && (bottom == -1 || hand.getId() < bottom)) {
                bottom = hand.getId();
            }
        }
    }
    int top = -1;
    for (const RFBHandClass& hand : m_state.hands) {
        if (hand.IsPlayer() && hand.getId() != bottom) {
            top = hand.getId();
        }
    }
    m_bottomHandId = bottom;
    m_topHandId = top;
}

void ScoreBoardLayer::updateNameLabels()
{
    // A seat missing from the list gets an empty name but keeps its picture.
    std::string bottomName;
    std::string topName;
    std::optional<int> bottomPicture;
    std::optional<int> topPicture;
    for (const RFBHandClass& hand : m_state.hands) {
        if (!hand.IsPlayer() && !hand.IsBot()) {
            continue;
        }
        const auto entry = std::find_if(m_clientList.clients.begin(), m_clientList.clients.end(),
                                        [&hand](const RfbClientInfo& c) { return c.clientId == hand.getId(); });
        if (entry == m_clientList.clients.end()) {
            continue;
        }
        if (hand.getId() == m_bottomHandId) {
            bottomName = entry->name;
            bottomPicture = entry->profilePicId;
        } else {
            topName = entry->name;
            topPicture = entry->profilePicId;
        }
    }
    if (topName.empty()) {
        topName = "Bot";
    }
    // The computer played once for the player, who is still here: their seat keeps their name
    // (the notice strip says what happened); the other player sees the takeover.
    const bool mine = m_localId && m_bottomHandId == *m_localId;
    if (mine && bottomName.rfind(kTakeoverPrefix, 0) == 0) {
        bottomName = m_ownName.empty() ? bottomName.substr(std::string(kTakeoverPrefix).size()) : m_ownName;
    } else if (mine && !bottomName.empty()) {
        m_ownName = bottomName;
    }
    // A person's picture stays the one they had first in this game, while the server shows their
    // seat as the computer's or hands it to a computer player for them.
    if (m_state.getGameStage() == STAGE_NEW_GAME && m_namesStage != STAGE_NEW_GAME) {
        m_seatPictures.clear();
        m_namePictures.clear();
    }
    m_namesStage = m_state.getGameStage();
    const auto kept = [this](int seatId, const std::string& name) -> std::optional<int> {
        if (const auto seat = m_seatPictures.find(seatId); seat != m_seatPictures.end()) {
            return seat->second;
        }
        if (name.rfind(kTakeoverPrefix, 0) == 0) {
            if (const auto person = m_namePictures.find(name.substr(std::string(kTakeoverPrefix).size()));
                person != m_namePictures.end()) {
                return person->second;
            }
        }
        return std::nullopt;
    };
    if (bottomPicture) {
        bottomPicture = kept(m_bottomHandId, bottomName).value_or(*bottomPicture);
    }
    if (topPicture) {
        topPicture = kept(m_topHandId, topName).value_or(*topPicture);
    }
    m_bottomPicture->setUserName(bottomName);
    m_topPicture->setUserName(topName);
    // A person who chose no picture gets a random one, never the one the other seat shows; the
    // bottom is checked again once the top has its picture.
    if (bottomPicture) {
        m_bottomPicture->setProfilePicId(*bottomPicture, m_topPicture->getShownPictureId());
    }
    if (topPicture) {
        m_topPicture->setProfilePicId(*topPicture, m_bottomPicture->getShownPictureId());
    }
    m_bottomPicture->setProfilePicId(m_bottomPicture->getProfilePicId(), m_topPicture->getShownPictureId());
    for (const auto& [seatId, name, picture, shown] :
         {std::make_tuple(m_bottomHandId, bottomName, bottomPicture, m_bottomPicture->getShownPictureId()),
          std::make_tuple(m_topHandId, topName, topPicture, m_topPicture->getShownPictureId())}) {
        if (!picture) {
            continue;
        }
        // While the game begins the list may still change; from the cut on a seat's is settled.
        const bool beginning = m_namesStage == STAGE_NEW_GAME;
        if (!beginning) {
            m_seatPictures.emplace(seatId, shown);
        }
        if (name.rfind(kTakeoverPrefix, 0) != 0 && (beginning || m_namePictures.count(name) == 0)) {
            m_namePictures[name] = shown;
        }
    }
}

std::string ScoreBoardLayer::scoreLineText(int& total) const
{
    // The point for the last card of a count is a go while the pegging goes on after it.
    const bool peggingGoesOn = !m_state.isAllPlayersEmpty();
    std::string text;
    // The total is an output and starts afresh, so a state without score lines gives an empty text
    // and 0. Two lines of 2 and 4 points give their texts joined by a comma and a total of 6.
    total = 0;
    for (const RFBHandClass& line : m_state.scoreHands) {
        // The formats are our own fixed texts; the id from the network only picks one of them.
        const std::string format = line.textId == TEXT_LAST_CARD && peggingGoesOn ? GameText::getGoPointText()
                                                                                   : GameText::getTextForID(line.textId);
        char piece[128];
        // The score is the one argument passed, so a format may hold at most one integer
        // placeholder. A text longer than 127 characters is cut to fit the buffer.
        std::snprintf(piece, sizeof piece, format.c_str(), line.score);
        if (!text.empty()) {
            text += ", ";
        }
        text += piece;
        total += line.score;
    }
    return text;
}

void ScoreBoardLayer::queueScores()
{
    const GameStateStage stage = m_state.getGameStage();
    if (stage == STAGE_OPPONENT_LEFT) {
        showEndPopup("You Win", "Congratulations !! You Won the game as other player has left the room.");
    }
    if (stage != STAGE_GAME_OVER && stage != STAGE_GAME_OVER_PENDING) {
        m_gameOverShown = false;
    }
    Scoring scoring;
    scoring.stage = stage;
    scoring.phase = phaseOf(stage);
    scoring.lines = m_state.scoreHands;
    scoring.text = scoreLineText(scoring.total);
    scoring.bottomScorer = !scoring.lines.empty() && scoring.lines.front().getId() == m_bottomHandId;
    if (const RFBHandClass* bottom = m_state.getHandByID(m_bottomHandId)) {
        scoring.bottomScore = bottom->score;
    }
    if (const RFBHandClass* top = m_state.getHandByID(m_topHandId)) {
        scoring.topScore = top->score;
    }
    // A show counts the cards of its lines; a pegging line counts the cards laid on the table.
    for (const RFBHandClass& line : scoring.lines) {
        for (const RfbCardClass& card : line.cards) {
            scoring.cards.push_back(card.id);
        }
    }
    if (scoring.cards.empty() && !scoring.lines.empty()) {
        if (const RFBHandClass* table = m_state.getHandByID(HAND_TABLE)) {
            for (const RfbCardClass& card : table->cards) {
                scoring.cards.push_back(card.id);
            }
        }
    }
    m_scorings.push_back(std::move(scoring));
}

void ScoreBoardLayer::showQueuedScores()
{
    // Only the front entry is looked at, so later scores wait behind it and appear in the order
    // they came. When nothing holds them back, several entries can go through in one frame.
    while (!m_scorings.empty()) {
        Scoring& scoring = m_scorings.front();
        const double now = engine::Director::getInstance()->getTotalTime();
        // A negative time marks an entry that has not reached the front before, so startScoring
        // runs once for it and the wait is measured from that moment, not from when it was queued.
        if (scoring.waitingSince < 0.0) {
            scoring.waitingSince = now;
            startScoring(scoring);
        }
        const bool shown = !m_cardsShown || m_cardsShown(scoring.cards);
        // The wait has a limit, so a card that never comes into view cannot hold back this score
        // and those queued after it. Without an m_cardsShown callback there is no wait at all.
        if (!shown && now - scoring.waitingSince < kLongestCardWait) {
            return;
        }
        // The entry is shown before it is popped because scoring refers to the element inside the
        // queue; popping first would leave the reference dangling.
        showScoring(scoring);
        m_scorings.pop_front();
    }
}

void ScoreBoardLayer::startScoring(Scoring& scoring)
{
    // The lines of the phase before leave as soon as the next phase begins, before its own
    // points are counted.
    if (scoring.phase != m_linesPhase) {
        m_linesPhase = scoring.phase;
        for (engine::Label* line : {m_bottomKeptLine, m_topKeptLine, m_bottomShownLine, m_topShownLine}) {
            line->setString("");
        }
    }
}

void ScoreBoardLayer::showScoring(const Scoring& scoring)
{
    if (scoring.bottomScore) {
        m_bottomPicture->setScore(*scoring.bottomScore);
    }
    if (scoring.topScore) {
        m_topPicture->setScore(*scoring.topScore);
    }
    updatePegPositions(scoring.bottomScore.value_or(0), scoring.topScore.value_or(0));
    if (scoring.stage == STAGE_GAME_OVER) {
        const std::string over = GameText::getTextForID(TEXT_GAME_OVER);
        for (engine::Label* line : {m_bottomKeptLine, m_topKeptLine, m_bottomShownLine, m_topShownLine}) {
            line->setString(over);
        }
        // Once the last points are on the board, as the game ended.
        showGameOver();
        return;
    }
    if (scoring.lines.empty()) {
        return;
    }
    engine::Label* kept = scoring.bottomScorer ? m_bottomKeptLine : m_topKeptLine;
    engine::Label* shown = scoring.bottomScorer ? m_bottomShownLine : m_topShownLine;
    engine::Label* points = scoring.bottomScorer ? m_bottomPoints : m_topPoints;
    kept->setString(scoring.text);
    shown->setString(scoring.text);
    // A state told again with the same points is not heard again.
    const std::string heard = std::to_string(scoring.stage) + (scoring.bottomScorer ? "b" : "t") + scoring.text +
                              std::to_string(scoring.bottomScore.value_or(0)) + "/" +
                              std::to_string(scoring.topScore.value_or(0));
    if (heard != m_lastHeardScoring) {
        m_lastHeardScoring = heard;
        SoundEffects::play(SoundEffects::Effect::Points);
    }
    points->setString("+" + UtilityFuncsCPP::intToString(scoring.total));
    showTintAnimationOnNode(points);
}

void ScoreBoardLayer::showTintAnimationOnNode(engine::Node* node)
{
    // A new flash replaces one still running, which would otherwise fade it out halfway.
    node->stopAllActions();
    node->runAction(VoUI::getTintAndFadeoutAction(0.3f, 1.0f));
}

void ScoreBoardLayer::updateTimer()
{
    if (m_turnLimits.isAnnounced()) {
        return;
    }
    // Turns are timed only during the pegging; at any other stage both clocks stop.
    if (m_state.getGameStage() != STAGE_PEGGING) {
        m_bottomTimer->stopTimer();
        m_topTimer->stopTimer();
        return;
    }
    // The bottom seat is the player's own whenever the state holds it.
    const int turn = m_state.getCurrentTurnPlayerId();
    // Exactly one clock runs. A turn id other than the bottom seat's starts the top clock, even if
    // it belongs to no seat in the state.
    if (m_bottomHandId != -1 && turn == m_bottomHandId) {
        m_bottomTimer->startTimer(kTurnSeconds);
        m_topTimer->stopTimer();
    } else {
        m_topTimer->startTimer(kTurnSeconds);
        m_bottomTimer->stopTimer();
    }
}

void ScoreBoardLayer::updateGoLabels()
{
    const GameStateStage stage = m_state.getGameStage();
    // A count that ends below 31 ends on a go: whoever could not lay a card said so, the one who
    // laid the last card takes the point for it.
    int lastCardTaker = -1;
    // If seats 0 and 1 both carry the GO text and seat 1 has the last card line, only seat 0
    // flashes.
    if (stage == STAGE_COUNT_OVER) {
        // When all hands are empty the count stopped because the cards ran out, so no Go is
        // flashed.
        if (m_state.isAllPlayersEmpty()) {
            return;
        }
        for (const RFBHandClass& line : m_state.scoreHands) {
            if (line.textId == TEXT_LAST_CARD) {
                lastCardTaker = line.getId();
            }
        }
        if (lastCardTaker == -1) {
            return;
        }
    } else if (stage != STAGE_PEGGING) {
        return;
    }
    for (const RFBHandClass& hand : m_state.hands) {
        // During the pegging lastCardTaker is still -1, so the last test then holds back no seat
        // and each player who has said GO flashes.
        if (hand.IsPlayer() && hand.textId == kGoTextId && hand.getId() != lastCardTaker) {
            showTintAnimationOnNode(hand.getId() == m_bottomHandId ? m_bottomGo : m_topGo);
        }
    }
}

void ScoreBoardLayer::hopPegTo(VoSprite* peg, const Vec2& target)
{
    const Vec2 current = peg->getPosition();
    // A scoring that leaves this seat's points unchanged ends here, so its peg does not hop on the
    // spot.
    if (current == target) {
        return;
    }
    const float lift = GameConfig::Ins()->m_winSize.height / 4.0f;
    engine::BezierConfig path;
    // Both control points are raised by the same lift, a quarter of the window's height. In a
    // window 800 high the lift is 200, and a hop between two level holes peaks at three quarters
    // of that, 150.
    path.controlPoint_1 = Vec2(current.x, current.y + lift);
    path.controlPoint_2 = Vec2(target.x, target.y + lift);
    path.endPosition = target;
    // An earlier move still running would fight with the new one over the peg's position. The new
    // path starts from wherever the peg is now, even in mid-air.
    peg->stopAllActions();
    peg->runAction(engine::BezierTo::create(0.5f, path));
}

void ScoreBoardLayer::updatePegPositions(int bottomScore, int topScore)
{
    // Past the last hole a peg waits in the game hole, one step beyond hole 120.
    auto hole = [](int score) { return std::clamp(score, 0, kWinningScore); };
    m_pegScores = std::make_pair(hole(bottomScore), hole(topScore));
    hopPegTo(m_bottomPeg, pegPosition(m_bottomPeg, m_pegScores->first, true));
    hopPegTo(m_topPeg, pegPosition(m_topPeg, m_pegScores->second, false));
}

Vec2 ScoreBoardLayer::pegPosition(const VoSprite* peg, int score, bool bottomTrack) const
{
    // Both pegs stand a little left of the hole's centre, by the bottom peg's width.
    const float shift = -0.1f * onBoard(m_bottomPeg).width;
    return getPositionForScore(score, bottomTrack) + Vec2(shift, 0.4f * onBoard(peg).height);
}

void ScoreBoardLayer::setCribPosition()
{
    const TableLayout layout = TableLayout::current();
    const int cribber = m_state.getCribberId_();
    const bool ours = m_bottomHandId != -1 && cribber == m_bottomHandId;
    m_crib->setPosition(ours ? layout.cribBottom : layout.cribTop);
}

void ScoreBoardLayer::updateTableCount()
{
    const GameStateStage stage = m_state.getGameStage();
    if (stage != STAGE_CUT && stage != STAGE_CUT_DONE) {
        m_count->setString(UtilityFuncsCPP::intToString(m_state.getSumOnTable()));
    }
    const RFBHandClass* table = m_state.getHandByID(HAND_TABLE);
    const int laid = table != nullptr && (stage == STAGE_PEGGING || stage == STAGE_COUNT_OVER) ? table->getNumCards() : 0;
    if (laid > m_cardsLaid) {
        SoundEffects::play(SoundEffects::Effect::CardLaid);
    }
    m_cardsLaid = laid;
}

Vec2 ScoreBoardLayer::getPositionForScore(int score, bool bottomTrack) const
{
    const engine::Size size = onBoard(m_board);
    // For a board centred at (500, 400) and 700 by 200 in size, a step is 15.4. Score 11 on the
    // top track lies ten steps along, at x 374 and, with the slant, y 463.85; on the bottom track
    // it is 16 lower. The size passed in must be the scaled one, or the holes would spread beyond
    // a shrunken board.
    const PeggingHoles::Point p =
        PeggingHoles::position(score, bottomTrack, m_board->getPosition().x, m_board->getPosition().y, size.width,
                               size.height);
    return Vec2(static_cast<float>(p.x), static_cast<float>(p.y));
}

engine::Size ScoreBoardLayer::onBoard(const engine::Node* node) const
{
    // The content size does not include a node's scale, so the factor is applied here by hand.
    return node->getContentSize() * m_boardScale;
}

VoSprite* ScoreBoardLayer::getHole(int score, bool bottomTrack) const
{
    const std::vector<VoSprite*>& holes = bottomTrack ? m_bottomHoles : m_topHoles;
    // Score 1 is at index 0. Score 0 and anything past the last hole, such as the winning 121,
    // have no sprite and give null.
    if (score < 1 || score > static_cast<int>(holes.size())) {
        return nullptr;
    }
    return holes[static_cast<size_t>(score - 1)];
}

void ScoreBoardLayer::showGameOver()
{
    if (m_gameOverShown) {
        return;
    }
    m_gameOverShown = true;
    const RFBHandClass* own = m_localId ? m_state.getHandByID(*m_localId) : nullptr;
    const RFBHandClass* other = nullptr;
    for (const RFBHandClass& hand : m_state.hands) {
        if (hand.IsPlayer() && (own == nullptr || hand.getId() != own->getId())) {
            other = &hand;
        }
    }
    const int mine = own != nullptr ? own->score : 0;
    const int theirs = other != nullptr ? other->score : 0;
    const bool won = own != nullptr && mine >= theirs;
    (won ? m_gamesMine : m_gamesTheirs) += 1;
    SoundEffects::play(won ? SoundEffects::Effect::Win : SoundEffects::Effect::Loss);
    const GameOverFacts facts = GameOverFacts::from(mine, theirs, m_topPicture->getNameLabel()->getString(), m_gamesMine,
                                                    m_gamesTheirs);
    GenericTwoButtonPopup* popup = GenericTwoButtonPopup::show(kEndPopupTag, facts.title().c_str(), facts.message().c_str(),
                                                               "Play again", "Menu");
    m_gameOverPopup = popup;
    if (popup != nullptr) {
        popup->setButtonCallback([self = m_self](engine::Ref* sender) {
            if (*self != nullptr) {
                (*self)->gameOverChoice(sender);
            }
        });
    }
}

void ScoreBoardLayer::gameOverChoice(engine::Ref* sender)
{
    m_gameOverPopup = nullptr;
    auto* button = dynamic_cast<engine::Node*>(sender);
    if (button != nullptr && button->getTag() == GenericTwoButtonPopup::kRightTag && m_navigator != nullptr) {
        // Leaving the table destroys this layer: nothing of it is touched after this.
        m_navigator->showMainMenu();
        return;
    }
    if (m_actions != nullptr) {
        m_actions->playAgain();
    }
}

void ScoreBoardLayer::showEndPopup(const char* title, const char* text)
{
    GenericTextPopup* popup = GenericTextPopup::show(kEndPopupTag, title, text);
    if (popup == nullptr) {
        return;
    }
    // The callback captures the shared cell and not this, because the popup may still be open when
    // the layer is gone. The test below then turns the click into nothing.
    popup->setOkCallback([self = m_self](engine::Ref* sender) {
        if (*self != nullptr) {
            (*self)->click(sender);
        }
    });
}

void ScoreBoardLayer::click(engine::Ref* sender)
{
    auto* popup = dynamic_cast<Popup*>(sender);
    // Senders other than the end popup are ignored, so no other popup can take the player away
    // from the table.
    if (popup == nullptr || popup->getTag() != kEndPopupTag) {
        return;
    }
    popup->stash();
    if (m_navigator != nullptr) {
        // Leaving the table destroys this layer: nothing of it is touched after this.
        m_navigator->showMainMenu();
    }
}
