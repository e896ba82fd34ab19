#pragma once

#include "model/RFBGameStateClass.h"
#include "net/RFBClientListClass.h"
#include "screens/GameViewListener.h"
#include "screens/TableActions.h"
#include "screens/WaitingCountdown.h"
#include "ui/VoLayer.h"

#include <functional>

namespace engine {
class Label;
class Menu;
class MenuItemSprite;
}  // namespace engine

class ChatPopup;
class ConnectionStatusLayer;
class GenericTwoButtonPopup;
class NoticeStrip;
class ScreenNavigator;
class VoSpotLight;

// The table controls, the top layer of the table: the OK button that confirms a shown hand, crib
// or game end, the button explaining the last score, the chat and home buttons, the back key, the
// waiting message while an opponent is found (its expected time counting down), the note that says
// how to cut and who deals, and a spotlight on the OK button its first times.
//
// UI thread only: a state the game manager's view tells of is copied in and taken up on the next
// frame.
class HUDLayer : public VoLayer, public GameViewListener {
public:
    // Key code of the device's back button.
    static constexpr int kBackKey = 8;

    // None when a button cannot be made. The quit popups' YES asks `navigator` for the main menu;
    // without one it only closes the popup.
    static HUDLayer* create(ScreenNavigator* navigator = nullptr);
    // A layer without buttons still takes states over; create() makes the controls. Public, and so
    // is the destructor, so the hand-over also works for a layer that is a plain object.
    HUDLayer();
    ~HUDLayer() override;
    bool init() override;

    // The table's view (the player's id) and where the OK and chat lines go; neither owned, either
    // may be null.
    void setTable(const GameView* view, TableActions* actions)
    {
        m_view = view;
        m_actions = actions;
    }
    // The table's chat display, whose lines the chat popup shows; may be null.
    void setStatusLayer(const ConnectionStatusLayer* status) { m_statusLayer = status; }

    // Copies the state in and sets the new-state flag.
    void gameStateFromServer(const RFBGameStateClass& state);
    // The state and the names, for the note that says who deals.
    void gameViewChanged(const GameView& view, Change change) override;
    // When a state arrived since the last call, runs `apply` on the copy and clears the flag.
    // Returns whether it ran.
    bool applyNewState(const std::function<void(const RFBGameStateClass&)>& apply);
    // Keeps the names, for the note that says who deals.
    void ClientListFromServer(RFBClientListClass& list);

    // Seconds the server is expected to take to find an opponent; without it the waiting message
    // expects 15 to 24 seconds. Set before the layer enters the scene.
    void setExpectedWait(int seconds) { m_expectedWait = seconds; }
    // Whether the table waits for a person (the waiting message shows) or plays the computer at
    // once (it never shows). Set before the layer enters the scene.
    void setFindsOpponent(bool finds) { m_findsOpponent = finds; }

    void positionAll();
    // Places the buttons and the note again for the window's shape.
    void relayout();
    void enableOkButton(bool enable);
    // Both read the state copy.
    void checkOkButton();
    void checkExplainButton();

    // The four buttons' handler, and the chat popup's callback.
    void click(engine::Ref* sender);
    // The quit popups' button handler: the first button leaves the table.
    void popupCallback(engine::Ref* sender);

    // Shows the waiting message, then slides the buttons in.
    void onEnter() override;
    // Takes up a state that arrived since the last frame.
    void onBeforeDraw() override;
    // The back key offers to leave the table.
    void onKeyReleased(int keyCode, engine::Event* event) override;

    std::string getDescription() const override { return "HUDLayer"; }

    engine::MenuItemSprite* getOkButton() const { return m_okButton; }
    engine::MenuItemSprite* getHomeButton() const { return m_homeButton; }
    engine::MenuItemSprite* getExplainButton() const { return m_explainButton; }
    engine::MenuItemSprite* getChatButton() const { return m_chatButton; }
    VoSpotLight* getSpotLight() const { return m_spotLight; }
    engine::Label* getTableNote() const { return m_tableNote; }
    NoticeStrip* getNoticeStrip() const { return m_noticeStrip; }
    // The stage of the latest state the controls took up; STAGE_IDLE before the first.
    GameStateStage getShownStage() const { return m_shownStage; }

private:
    void placeTableNote();
    // A button of two images calling click; none if an image cannot load.
    engine::MenuItemSprite* makeButton(const char* normal, const char* pressed);
    // The local player's id, or false without a game manager.
    bool localPlayerId(int& id) const;
    // The home button and the back key ask the same question, and never twice at once.
    void showQuitPopup();
    // The note for the state copy.
    void updateTableNote();
    void updateWaitingMessage();
    // The name the server knows the player by, for the notices that say "you".
    void rememberOwnName(const GameView& view);

    const GameView* m_view = nullptr;
    TableActions* m_actions = nullptr;
    // Not owned: a layer of the same table.
    const ConnectionStatusLayer* m_statusLayer = nullptr;
    // Not owned; the app's, which outlives the table.
    ScreenNavigator* m_navigator = nullptr;
    RFBGameStateClass m_state;
    bool m_newState = false;
    RFBClientListClass m_clientList;
    int m_expectedWait = 0;
    bool m_findsOpponent = true;
    WaitingCountdown m_countdown;
    // The waiting message is up, showing this text.
    bool m_waiting = false;
    std::string m_waitingText;
    GameStateStage m_shownStage = STAGE_IDLE;

    engine::Menu* m_menu = nullptr;
    engine::MenuItemSprite* m_okButton = nullptr;
    engine::MenuItemSprite* m_homeButton = nullptr;
    engine::MenuItemSprite* m_explainButton = nullptr;
    engine::MenuItemSprite* m_chatButton = nullptr;
    VoSpotLight* m_spotLight = nullptr;
    engine::Label* m_tableNote = nullptr;
    NoticeStrip* m_noticeStrip = nullptr;
    // The quit question last asked; held so that it can be told apart once it has closed.
    engine::RefPtr<GenericTwoButtonPopup> m_quitPopup;
    // Recognises the chat popup when it calls back; compared only, never dereferenced.
    ChatPopup* m_chatPopup = nullptr;
};
