/*
 * Draws the controls over the game table and keeps them in step with the game: the OK, home,
 * explain and chat buttons, the note on whose turn it is, the notice strip, the spotlight and the
 * wait for an opponent. News from the game manager comes in through gameViewChanged, which mostly
 * just stores it; a new state is raised as a flag and taken up in onBeforeDraw, so the buttons and
 * the note change once per frame at most. Presses go the other way, through click, to the table's
 * actions, the popups or the navigator. The buttons follow the server's states, not the presses
 * themselves.
 */
#include "screens/HUDLayer.h"

#include "display/GameConfig.h"
#include "display/UserPreferences.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "net/RfbChatMsgClass.h"
#include "screens/ChatPopup.h"
#include "screens/ConnectionStatusLayer.h"
#include "screens/ExplainScorePopup.h"
#include "screens/GameView.h"
#include "screens/NoticeStrip.h"
#include "screens/ScreenNavigator.h"
#include "screens/SoundEffects.h"
#include "screens/TableLayout.h"
#include "screens/TableNote.h"
#include "ui/ActivityIndicator.h"
#include "ui/GenericTwoButtonPopup.h"
#include "ui/PopupManager.h"
#include "ui/VoSpotLight.h"
#include "ui/VoSprite.h"
#include "util/Clock.h"
#include "util/Random.h"

#include <string>
#include <vector>

namespace {

// The spotlight points at the OK button on the first three states that show it.
constexpr int kSpotLightShows = 2;
constexpr float kSpotLightSize = 100.0f;

// These are the stages that wait for the player's confirmation. Game over is among them, but has
// no hand to explain, so showsExplainButton leaves it out.
bool showsOkButton(GameStateStage stage)
{
    return stage == STAGE_SHOW_HAND || stage == STAGE_SHOW_CRIBBER_HAND || stage == STAGE_SHOW_CRIB ||
           stage == STAGE_GAME_OVER;
}

bool showsExplainButton(GameStateStage stage)
{
    return stage == STAGE_SHOW_HAND || stage == STAGE_SHOW_CRIBBER_HAND || stage == STAGE_SHOW_CRIB;
}

}  // namespace

HUDLayer* HUDLayer::create(ScreenNavigator* navigator)
{
    auto* layer = new HUDLayer();
    layer->m_navigator = navigator;
    return finishCreate(layer);
}

HUDLayer::HUDLayer() = default;

HUDLayer::~HUDLayer() = default;

// Gives null when either picture cannot be made, which init turns into a failure of the whole
// layer. Every button made here reports to click, which tells them apart by their pointer.
engine::MenuItemSprite* HUDLayer::makeButton(const char* normal, const char* pressed)
{
    VoSprite* normalImage = VoSprite::create(normal);
    VoSprite* pressedImage = VoSprite::create(pressed);
    if (normalImage == nullptr || pressedImage == nullptr) {
        return nullptr;
    }
    return engine::MenuItemSprite::create(normalImage, pressedImage, this, &HUDLayer::click);
}

bool HUDLayer::init()
{
    if (!VoLayer::init()) {
        return false;
    }
    setKeyboardEnabled(true);
    m_okButton = makeButton("hud/button_ok.png", "hud/button_ok_h.png");
    m_homeButton = makeButton("hud/home_h.png", "hud/home.png");
    m_explainButton = makeButton("hud/button_explain.png", "hud/button_explain_h.png");
    m_chatButton = makeButton("hud/button_chat.png", "hud/button_chat.png");
    if (m_okButton == nullptr || m_homeButton == nullptr || m_explainButton == nullptr || m_chatButton == nullptr) {
        return false;
    }
    m_menu = engine::Menu::create(m_okButton, m_homeButton, m_explainButton, m_chatButton);
    // With the menu at the layer's origin, a button's position is also a position in the layer.
    // The spotlight, a child of the layer, relies on this when it is aimed at the OK button's
    // position.
    m_menu->setPosition(engine::Vec2::ZERO);
    for (engine::Node* button : {m_okButton, m_homeButton, m_explainButton, m_chatButton}) {
        addAnimationToNode(button, SlideUp);
    }
    addChild(m_menu);
    positionAll();
    // Hidden until a state arrives that asks for the player's OK.
    enableOkButton(false);

    m_tableNote = engine::Label::create("", "Helvetica", GameConfig::Ins()->getAbsoluteFontSize(FONTSIZE_MEDIUM));
    if (m_tableNote == nullptr) {
        return false;
    }
    addChild(m_tableNote);
    m_noticeStrip = NoticeStrip::create();
    if (m_noticeStrip == nullptr) {
        return false;
    }
    addChild(m_noticeStrip);
    // Placed only now because the call sets both the note and the strip, and the strip has to
    // exist to get its place.
    placeTableNote();

    m_spotLight = VoSpotLight::create();
    if (m_spotLight == nullptr) {
        return false;
    }
    m_spotLight->unfocus();
    addChild(m_spotLight);
    return true;
}

void HUDLayer::positionAll()
{
    const TableLayout layout = TableLayout::current();
    m_okButton->setPosition(layout.okButton.centreFor(m_okButton->getContentSize()));
    m_homeButton->setPosition(layout.homeButton.centreFor(m_homeButton->getContentSize()));
    m_explainButton->setPosition(layout.explainButton.centreFor(m_explainButton->getContentSize()));
    m_chatButton->setPosition(layout.chatButton.centreFor(m_chatButton->getContentSize()));
}

void HUDLayer::placeTableNote()
{
    const TableLayout layout = TableLayout::current();
    m_tableNote->setPosition(layout.tableNote);
    m_tableNote->setDimensions(layout.tableNoteWidth, 0.0f);
    if (m_noticeStrip != nullptr) {
        m_noticeStrip->place(layout.noticeStrip, layout.noticeWidth);
    }
}

// Works out every place again for the current window size. The buttons, note and spotlight are
// used without a check, so init must have succeeded before. A lit spotlight is aimed again after
// positionAll, as it holds a fixed rectangle and would otherwise stay where the OK button used to
// be.
void HUDLayer::relayout()
{
    setContentSize(GameConfig::Ins()->m_winSize);
    positionAll();
    placeTableNote();
    if (m_okButton->isVisible() && m_spotLight->isVisible()) {
        const engine::Vec2 at = m_okButton->getPosition();
        m_spotLight->focusAt(engine::Rect(at.x, at.y, kSpotLightSize, kSpotLightSize));
    }
}

void HUDLayer::enableOkButton(bool enable)
{
    if (m_okButton != nullptr) {
        m_okButton->setVisible(enable);
    }
}

// Keeps only the latest state: when two arrive between frames, the second overwrites the first and
// the earlier one is never shown.
void HUDLayer::gameStateFromServer(const RFBGameStateClass& state)
{
    m_state = state;
    m_newState = true;
}

void HUDLayer::gameViewChanged(const GameView& view, Change change)
{
    if (change == Change::State) {
        gameStateFromServer(view.state);
    } else if (change == Change::Clients) {
        m_clientList = view.clients;
        rememberOwnName(view);
    } else if (change == Change::Chat && view.chat.notice && m_noticeStrip != nullptr) {
        m_noticeStrip->push(view.chat.line.text);
    } else if (change == Change::Link && view.link == GameView::Link::Offline && m_waiting) {
        // Offline, the computer sits down at once: nobody is being looked for.
        m_waiting = false;
        ActivityIndicator::hide();
    }
}

bool HUDLayer::applyNewState(const std::function<void(const RFBGameStateClass&)>& apply)
{
    if (!m_newState) {
        return false;
    }
    // Cleared first: a state told of while `apply` runs is taken up at the next call.
    m_newState = false;
    apply(m_state);
    return true;
}

// False, with `id` untouched, while the layer has no view. The id may still be the placeholder
// before the server's identity answer, so a caller must also expect to find no hand for it.
bool HUDLayer::localPlayerId(int& id) const
{
    if (m_view == nullptr) {
        return false;
    }
    id = m_view->myClientId;
    return true;
}

// Meant to run once per new state, not once per frame, because each run that shows the button adds
// one to the stored count. Without a hand of the player's own in the state, button and spotlight
// stay as they were.
void HUDLayer::checkOkButton()
{
    const GameStateStage stage = m_state.getGameStage();
    if (stage != STAGE_IDLE) {
        ActivityIndicator::hide();
    }
    int me = 0;
    const RFBHandClass* mine = localPlayerId(me) ? m_state.getHandByID(me) : nullptr;
    if (mine == nullptr || m_okButton == nullptr) {
        return;
    }
    // The hand's own ok flag decides, so after a press the button stays up until a state comes
    // back with the flag set.
    if (showsOkButton(stage) && !mine->ok) {
        enableOkButton(true);
        UserPreferences* preferences = UserPreferences::getInstance();
        const int shown = preferences->getnumOfOkShowed();
        preferences->setnumOfOkShowed(shown + 1);
        // Tests the count from before this showing: a stored 2 still lights the spotlight and
        // leaves 3 behind, and from 3 on the button appears without it.
        if (shown <= kSpotLightShows) {
            const engine::Vec2 at = m_okButton->getPosition();
            m_spotLight->focusAt(engine::Rect(at.x, at.y, kSpotLightSize, kSpotLightSize));
        }
        return;
    }
    m_spotLight->unfocus();
    enableOkButton(false);
}

void HUDLayer::checkExplainButton()
{
    if (m_explainButton != nullptr) {
        m_explainButton->setVisible(showsExplainButton(m_state.getGameStage()));
    }
}

void HUDLayer::ClientListFromServer(RFBClientListClass& list)
{
    m_clientList = list;
}

void HUDLayer::onEnter()
{
    if (!m_findsOpponent) {
        VoLayer::onEnter();
        return;
    }
    // Without an expected wait, a random length is taken: a draw of 37 gives 7 + 15 = 22 seconds.
    const int seconds = m_expectedWait > 0 ? m_expectedWait : static_cast<int>(Random::next() % 10 + 15);
    m_countdown.start(Clock::now(), seconds);
    m_waitingText = m_countdown.textAt(Clock::now());
    m_waiting = true;
    ActivityIndicator::show(m_waitingText.c_str());
    VoLayer::onEnter();
}

// Takes up a waiting state before touching the waiting message, so a game that has just begun
// stops the countdown text in the same frame.
void HUDLayer::onBeforeDraw()
{
    applyNewState([this](const RFBGameStateClass& state) {
        // Compares with the stage last taken up, so the deal sounds on entering the discard stage
        // and not again for further states within it. m_shownStage may therefore be updated only
        // after this test.
        if (state.getGameStage() == STAGE_DISCARD && m_shownStage != STAGE_DISCARD) {
            SoundEffects::play(SoundEffects::Effect::CardDealt);
        }
        m_shownStage = state.getGameStage();
        checkOkButton();
        checkExplainButton();
        updateTableNote();
        if (state.getGameStage() != STAGE_IDLE) {
            m_waiting = false;
        }
    });
    updateWaitingMessage();
    if (m_noticeStrip != nullptr) {
        m_noticeStrip->frame(engine::Director::getInstance()->getTotalTime(), Clock::now());
    }
}

// The rfind from position 0 matches only at the start of the name: "Bot for Ann" is passed over,
// while a name with those words further in is kept.
void HUDLayer::rememberOwnName(const GameView& view)
{
    for (const RfbClientInfo& client : view.clients.clients) {
        const std::string name = client.name;
        // The server shows a seat it plays for under another name; the player's own stays.
        if (client.clientId == view.myClientId && m_noticeStrip != nullptr && name.rfind("Bot for ", 0) != 0) {
            m_noticeStrip->setOwnName(name);
        }
    }
}

void HUDLayer::updateWaitingMessage()
{
    if (!m_waiting) {
        return;
    }
    const std::string text = m_countdown.textAt(Clock::now());
    ActivityIndicator* indicator = ActivityIndicator::current();
    // The new text is remembered only when there is an indicator to show it; with none up, the
    // difference remains and the next frame tries again.
    if (text != m_waitingText && indicator != nullptr) {
        m_waitingText = text;
        indicator->setStatusText(text.c_str());
    }
}

// Names the other player from the client list, taking the last entry with a different id, or an
// empty name when there is none. Since onBeforeDraw calls this with a new state, a changed list
// alone waits for the next state to reach the note.
void HUDLayer::updateTableNote()
{
    int me = 0;
    if (m_tableNote == nullptr || !localPlayerId(me)) {
        return;
    }
    std::string otherName;
    for (const RfbClientInfo& client : m_clientList.clients) {
        if (client.clientId != me) {
            otherName = client.name;
        }
    }
    const std::string note = TableNote::textFor(m_state, me, otherName);
    // The table has just come to wait for the player.
    const bool waitsForMe = note == "Your turn" || note.rfind("Throw ", 0) == 0;
    // The old note must still be in the label here, as it is what keeps the sound from repeating:
    // a second state with "Your turn" is silent, while going from a "Throw " note to "Your turn"
    // sounds again.
    if (waitsForMe && note != m_tableNote->getString()) {
        SoundEffects::play(SoundEffects::Effect::YourTurn);
    }
    m_tableNote->setString(note);
}

void HUDLayer::onKeyReleased(int keyCode, engine::Event*)
{
    // Back closes what lies on top first; only over the bare table does it ask to leave.
    if (keyCode == kBackKey && !PopupManager::getInstance()->closeTopmost()) {
        showQuitPopup();
    }
}

void HUDLayer::showQuitPopup()
{
    // One question at a time: a key held or pressed again must not stack answers to give.
    if (m_quitPopup && m_quitPopup->getParent() != nullptr) {
        return;
    }
    GenericTwoButtonPopup* popup = GenericTwoButtonPopup::show("QUIT", "Do you want to quit the game?", "YES", "NO");
    m_quitPopup = popup;
    if (popup != nullptr) {
        popup->setButtonCallback(this, &HUDLayer::popupCallback);
    }
}

// Serves the four buttons and the chat popup alike, telling them apart by pointer. A null sender
// is turned away first, or it would match a member that is still null, such as the chat popup
// before its first use.
void HUDLayer::click(engine::Ref* sender)
{
    if (sender == nullptr) {
        return;
    }
    if (sender == m_okButton) {
        if (m_actions != nullptr) {
            m_actions->SendOKToServer();
        }
    } else if (sender == m_homeButton) {
        showQuitPopup();
    } else if (sender == m_explainButton) {
        std::vector<RFBHandClass> scoreHands;
        {
            scoreHands = m_state.scoreHands;
        }
        if (ExplainScorePopup* popup = ExplainScorePopup::create(scoreHands)) {
            PopupManager::getInstance()->addPopup(popup);
        }
    } else if (sender == m_chatButton) {
        const ConnectionStatusLayer* status = m_statusLayer;
        // The popup reports back through click with itself as sender, which leads to the last
        // branch, where its text is read and sent. Without a status layer it opens with an empty
        // history.
        m_chatPopup = ChatPopup::show([this](engine::Ref* popup) { click(popup); },
                                      status != nullptr ? status->getChatHistory() : std::vector<std::string>());
    } else if (sender == m_chatPopup) {
        RfbChatMsgClass line;
        line.word1 = 0;
        line.word2 = 0;
        line.text = m_chatPopup->getChatString();
        // An empty line says nothing: nothing goes out, and no empty bubble comes back.
        if (m_actions != nullptr && line.text.find_first_not_of(" \t") != std::string::npos) {
            m_actions->sendChatMsg(line);
        }
    }
}

// Only the button tagged as the left one leads to the main menu; another sender, or one that is no
// node, changes nothing here.
void HUDLayer::popupCallback(engine::Ref* sender)
{
    auto* button = dynamic_cast<engine::Node*>(sender);
    if (button != nullptr && button->getTag() == GenericTwoButtonPopup::kLeftTag && m_navigator != nullptr) {
        m_navigator->showMainMenu();
    }
}
