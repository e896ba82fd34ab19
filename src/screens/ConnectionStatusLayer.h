#pragma once

#include "engine/TableView.h"
#include "net/RFBClientListClass.h"
#include "net/RfbChatMsgClass.h"
#include "screens/GameViewListener.h"
#include "ui/VoLayer.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Label;
class LayerColor;
}  // namespace engine

class VoSprite;

// The table's connection and chat display: the latest chat line of the others in a bubble at the
// top, over their cards; the player's own line in a bubble of its own above their cards; the lines
// so far, for the chat popup; a status line at the top left, beside the home button and clear of
// every name ("Connection Error!" while the connection is lost, the offline notice while the table
// plays on the in-process server); "Reconnecting…" in the middle while a new connection is made; a
// plain word when the seat could not be kept; and a hidden list of the players' names.
//
// The server sends every line back to its sender too. A line the player sent is shown as theirs
// at once, and its return is not shown again: a server on the extension says whose a line is;
// from one without it, the first line with the same text is taken for the return. Empty lines
// are shown nowhere.
//
// UI thread only: what the game manager's view tells of is noted here and taken up on the next
// frame.
class ConnectionStatusLayer : public VoLayer,
                              public engine::TableViewDataSource,
                              public engine::TableViewDelegate,
                              public GameViewListener {
public:
    // The news since the last frame.
    struct Received {
        // A client list arrived or the connection was lost.
        bool listChanged = false;
        // A chat line arrived and is not yet shown.
        bool chatArrived = false;
        // Set when the connection is lost, until a new one is made.
        bool connectionLost = false;
        // A new connection is being made.
        bool reconnecting = false;
        // The new connection seated the player at a new table: say so, once.
        bool seatLost = false;
        // The online server did not answer and the table plays on the in-process one.
        bool offline = false;
        RFBClientListClass previousList;
        RFBClientListClass latestList;
        int chatWord1 = 0;
        int chatWord2 = 0;
        std::string chatText;
        // Who said the line, as the server knows them; none for a line without a sender.
        std::optional<std::string> chatSender;
        // One line as it came: its text, who said it (when the server says), and whether the
        // server says it is the player's own.
        struct Line {
            std::string text;
            std::optional<std::string> sender;
            bool mine = false;
        };
        // Every line since the last frame, oldest first (at most kMaxLinesPerFrame, the latest).
        std::vector<Line> chatLines;
    };

    static constexpr std::size_t kMaxLinesPerFrame = 20;
    // Lines kept for the chat popup, and sent lines still awaited back from the server.
    static constexpr std::size_t kMaxHistory = 50;
    static constexpr std::size_t kMaxAwaited = 10;

    // How long the chat bubble and its text fade in and out, and how long each stays.
    static constexpr float kChatFadeTime = 0.5f;
    static constexpr float kBubbleWait = 2.5f;
    static constexpr float kTextWait = 1.5f;
    static constexpr const char* kConnectionError = "Connection Error!";
    static constexpr const char* kOfflineNotice = "Offline: playing the computer";

    // None when a part of it cannot be made.
    static ConnectionStatusLayer* create();
    // A layer without nodes still takes the news over; create() makes the display. Public, and so
    // is the destructor, so the hand-over also works for a layer that is a plain object.
    ConnectionStatusLayer();
    ~ConnectionStatusLayer() override;
    bool init() override;

    // The client lists, chat lines and news of the connection.
    void gameViewChanged(const GameView& view, Change change) override;
    // The latest list becomes the previous one, `list` the latest.
    void ClientListFromServer(RFBClientListClass& list);
    // Keeps the line; one that arrives before the last was shown replaces it. A
    // line with a sender is shown after the sender's name, so nobody's line looks like another's.
    // `mine`: the server says the player sent it (its return), so it is not shown as another's.
    void chatFromServer(const RfbChatMsgClass& line, const std::optional<std::string>& sender = std::nullopt,
                        bool mine = false);
    // Marks the connection lost.
    void serverSocketTimeout();
    // A new connection is being made.
    void reconnectStarted();
    // The table is on the in-process server because the online one did not answer.
    void serverOffline();
    // The new connection is up; `seatLost` when the player could not be
    // given back the seat they had.
    void connectionRestored(bool seatLost);
    // When the list changed or a line arrived since the last call, runs `apply` on what was
    // received and clears those two flags. Returns whether it ran.
    bool applyUpdates(const std::function<void(const Received&)>& apply);

    void setpositions();
    // Places everything again for the window's shape.
    void relayout();
    // Fades the bubble and the last line in and out again.
    void showChat();
    // The player sent `text`; shows it as theirs and keeps it in the history.
    void chatSentByMe(const std::string& text);
    // The lines so far, oldest first, as the chat popup shows them: the player's own start "You: ".
    const std::vector<std::string>& getChatHistory() const { return m_history; }

    // Takes up the news that arrived since the last frame.
    void onBeforeDraw() override;

    void scrollViewDidScroll(engine::ScrollView* view) override;
    void scrollViewDidZoom(engine::ScrollView* view) override;
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;
    engine::Size tableCellSizeForIndex(engine::TableView* table, ssize_t idx) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(engine::TableView* table) override;

    std::string getDescription() const override { return "ConnectionStatusLayer"; }

    engine::Label* getStatusLabel() const { return m_statusLabel; }
    engine::Label* getReconnectingLabel() const { return m_reconnectingLabel; }
    VoSprite* getChatBubble() const { return m_chatBubble; }
    engine::Label* getChatText() const { return m_chatLabel; }
    VoSprite* getOwnChatBubble() const { return m_ownBubble; }
    engine::Label* getOwnChatText() const { return m_ownLabel; }
    engine::TableView* getPlayerList() const { return m_playerList; }

private:
    Received m_received;

    // The last line taken up and the names of the latest list, as the nodes show them.
    std::string m_shownChat;
    std::vector<std::string> m_shownNames;
    std::vector<std::string> m_history;
    std::vector<std::string> m_awaited;

    // Shows or hides the breathing "Reconnecting…".
    void showReconnecting(bool reconnecting);

    engine::Label* m_statusLabel = nullptr;
    // A dark strip behind the status line, so it reads on the felt; shown with a text only.
    engine::LayerColor* m_statusBacking = nullptr;
    engine::Label* m_reconnectingLabel = nullptr;
    VoSprite* m_chatBubble = nullptr;
    engine::Label* m_chatLabel = nullptr;
    VoSprite* m_ownBubble = nullptr;
    engine::Label* m_ownLabel = nullptr;
    engine::TableView* m_playerList = nullptr;

    // Makes a bubble with its line's label, both transparent; false if it cannot.
    bool makeBubble(VoSprite*& bubble, engine::Label*& label);
    // Fades a bubble and its line in and out again.
    void fadeBubble(VoSprite* bubble, engine::Label* label);
    // Takes up the lines that arrived: the player's own come back, the others' are shown.
    void takeUpLines(const std::vector<Received::Line>& lines);
    void remember(const std::string& line);
    // Shows the player's own line in their bubble and keeps it in the history.
    void showOwnLine(const std::string& text);
};
