#include "screens/ConnectionStatusLayer.h"

#include "display/GameConfig.h"
#include "screens/TableLayout.h"
#include "engine/ActionEase.h"
#include "engine/ActionInterval.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "screens/GameView.h"
#include "screens/PlayerCell.h"
#include "ui/GenericTextPopup.h"
#include "ui/VoSprite.h"

#include <algorithm>
#include <cstring>

namespace {

const char* const kReconnecting = "Reconnecting\u2026";
const char* const kSeatLostTitle = "SEAT LOST";
const char* const kSeatLostText = "The connection was lost and your seat could not be kept. You are at a new table.";
// The reconnecting word breathes, so the player sees that something is going on.
constexpr float kReconnectingPulse = 0.8f;
// The pulse may last long: it changes, and so is drawn, a few times a second.
constexpr float kPulseChangesPerSecond = 15.0f;
// The space kept around the status line.
constexpr float kStatusMargin = 8.0f;

// Nothing but spaces: nothing to show.
bool isBlank(const std::string& text)
{
    // An empty string counts as blank too, since the search finds nothing in it.
    return text.find_first_not_of(" \t") == std::string::npos;
}

std::string clientName(const RfbClientInfo& client)
{
    // The name may fill its whole array without a closing zero, so the length is bounded by the
    // array's size.
    return std::string(client.name, strnlen(client.name, sizeof(client.name)));
}

}  // namespace

ConnectionStatusLayer* ConnectionStatusLayer::create()
{
    return finishCreate(new ConnectionStatusLayer());
}

ConnectionStatusLayer::ConnectionStatusLayer() = default;

ConnectionStatusLayer::~ConnectionStatusLayer() = default;

bool ConnectionStatusLayer::init()
{
    {
        m_received.listChanged = false;
        m_received.chatArrived = false;
        m_received.connectionLost = false;
        m_received.reconnecting = false;
        m_received.seatLost = false;
    }
    if (!VoLayer::init()) {
        return false;
    }
    GameConfig* config = GameConfig::Ins();
    const engine::Size win = config->m_winSize;

    m_statusBacking = engine::LayerColor::create(engine::Color4B(0, 0, 0, 150));
    if (m_statusBacking == nullptr) {
        return false;
    }
    m_statusBacking->setVisible(false);
    addChild(m_statusBacking, 1);
    m_statusLabel = engine::Label::create("+0", "HelveticaNeue-Bold", config->getAbsoluteFontSize(FONTSIZE_TINY) * 4 / 3);
    if (m_statusLabel == nullptr) {
        return false;
    }
    m_statusLabel->setColor(engine::Color3B(255, 214, 120));
    addChild(m_statusLabel, 1);

    m_reconnectingLabel = engine::Label::create(kReconnecting, "HelveticaNeue-Bold",
                                                config->getAbsoluteFontSize(FONTSIZE_MEDIUM));
    if (m_reconnectingLabel == nullptr) {
        return false;
    }
    m_reconnectingLabel->enableShadow(engine::Size(2.0f, -2.0f), 0.8f, 0.0f);
    m_reconnectingLabel->setVisible(false);
    addChild(m_reconnectingLabel, 1);
    // A dark band behind the word, so it reads over the board and the cards alike.
    const engine::Size word = m_reconnectingLabel->getContentSize();
    const float pad = 0.4f * word.height;
    engine::LayerColor* band =
        engine::LayerColor::create(engine::Color4B(0, 0, 0, 150), word.width + 4.0f * pad, word.height + 2.0f * pad);
    if (band == nullptr) {
        return false;
    }
    band->setPosition(-2.0f * pad, -pad);
    m_reconnectingLabel->addChild(band, -1);

    if (!makeBubble(m_chatBubble, m_chatLabel) || !makeBubble(m_ownBubble, m_ownLabel)) {
        return false;
    }

    m_playerList = engine::TableView::create(this, engine::Size(0.2f * win.width, 0.2f * win.height));
    if (m_playerList == nullptr) {
        return false;
    }
    m_playerList->setDirection(engine::ScrollView::Direction::VERTICAL);
    m_playerList->setDelegate(this);
    m_playerList->setPosition(0.8f * win.width, 0.8f * win.height);
    m_playerList->setVisible(false);
    addChild(m_playerList);
    m_playerList->reloadData();
    setpositions();
    return true;
}

bool ConnectionStatusLayer::makeBubble(VoSprite*& bubble, engine::Label*& label)
{
    bubble = VoSprite::create("popup/chat_bg.png");
    if (bubble == nullptr) {
        return false;
    }
    // Hidden by opacity, not by visibility, because fadeBubble only fades. The label gets its own
    // zero below, as it runs a fade of its own.
    bubble->setOpacity(0);
    addChild(bubble);
    const engine::Size size = bubble->getContentSize();
    label = engine::Label::create(" ", "HelveticaNeue-Bold", GameConfig::Ins()->getAbsoluteFontSize(FONTSIZE_SMALL),
                                  engine::Size(0.95f * size.width, 0.9f * size.height),
                                  engine::TextHAlignment::CENTER, engine::TextVAlignment::TOP);
    if (label == nullptr) {
        return false;
    }
    label->setColor(engine::Color3B(25, 25, 0));
    label->setOpacity(0);
    bubble->addChild(label);
    return true;
}

void ConnectionStatusLayer::gameViewChanged(const GameView& view, Change change)
{
    switch (change) {
    case Change::Clients: {
        RFBClientListClass list = view.clients;
        ClientListFromServer(list);
        break;
    }
    case Change::Chat:
        if (view.chat.notice) {
            // The notice strip shows it; the chat keeps it among the lines said.
            remember(view.chat.line.text);
        } else if (view.chat.sentHere) {
            chatSentByMe(view.chat.line.text);
        } else {
            chatFromServer(view.chat.line, view.chat.sender, view.chat.mine);
        }
        break;
    case Change::Link:
        switch (view.link) {
        case GameView::Link::Up:
            break;
        case GameView::Link::Lost:
            serverSocketTimeout();
            break;
        case GameView::Link::Reconnecting:
            reconnectStarted();
            break;
        case GameView::Link::Offline:
            serverOffline();
            break;
        case GameView::Link::Restored:
            connectionRestored(view.seatLost);
            break;
        }
        break;
    case Change::State:
    case Change::TurnLimits:
        break;
    }
}

void ConnectionStatusLayer::ClientListFromServer(RFBClientListClass& list)
{
    m_received.previousList = m_received.latestList;
    m_received.latestList = list;
    m_received.listChanged = true;
}

void ConnectionStatusLayer::chatFromServer(const RfbChatMsgClass& line, const std::optional<std::string>& sender,
                                           bool mine)
{
    m_received.chatWord1 = line.word1;
    m_received.chatWord2 = line.word2;
    m_received.chatText = line.text;
    m_received.chatSender = sender;
    m_received.chatArrived = true;
    if (m_received.chatLines.size() >= kMaxLinesPerFrame) {
        m_received.chatLines.erase(m_received.chatLines.begin());
    }
    m_received.chatLines.push_back(Received::Line{line.text, sender, mine});
}

void ConnectionStatusLayer::serverSocketTimeout()
{
    m_received.connectionLost = true;
    m_received.listChanged = true;
}

void ConnectionStatusLayer::serverOffline()
{
    m_received.offline = true;
    m_received.listChanged = true;
}

void ConnectionStatusLayer::reconnectStarted()
{
    m_received.reconnecting = true;
    m_received.listChanged = true;
}

void ConnectionStatusLayer::connectionRestored(bool seatLost)
{
    m_received.connectionLost = false;
    m_received.reconnecting = false;
    m_received.seatLost = m_received.seatLost || seatLost;
    m_received.listChanged = true;
}

bool ConnectionStatusLayer::applyUpdates(const std::function<void(const Received&)>& apply)
{
    if (!m_received.listChanged && !m_received.chatArrived) {
        return false;
    }
    // Taken out first: news told of while `apply` runs is kept for the next call.
    const Received taken = m_received;
    m_received.listChanged = false;
    m_received.chatArrived = false;
    m_received.chatLines.clear();
    apply(taken);
    return true;
}

void ConnectionStatusLayer::setpositions()
{
    const TableLayout layout = TableLayout::current();
    const engine::Size status = m_statusLabel->getContentSize();
    const float left = layout.status.x;
    const float middle = layout.status.y;
    m_statusLabel->setPosition(left + kStatusMargin + status.width / 2.0f, middle);
    m_statusBacking->setContentSize(engine::Size(status.width + 2.0f * kStatusMargin, status.height + kStatusMargin));
    m_statusBacking->setPosition(left, middle - (status.height + kStatusMargin) / 2.0f);
    m_statusBacking->setVisible(!m_statusLabel->getString().empty() && m_statusLabel->getString() != "+0");
    m_reconnectingLabel->setPosition(layout.reconnecting);
    const engine::Size bubble = m_chatBubble->getContentSize();
    m_chatBubble->setPosition(layout.chatBubble.centreFor(bubble));
    m_chatLabel->setPosition(bubble.width / 2.0f, bubble.height / 2.0f);
    // Above the player's own cards and below the board, its tail towards the player's seat.
    m_ownBubble->setPosition(layout.ownBubble);
    m_ownLabel->setPosition(bubble.width / 2.0f, bubble.height / 2.0f);
}

void ConnectionStatusLayer::relayout()
{
    const engine::Size win = GameConfig::Ins()->m_winSize;
    setContentSize(win);
    m_playerList->setPosition(0.8f * win.width, 0.8f * win.height);
    setpositions();
}

void ConnectionStatusLayer::showChat()
{
    m_chatLabel->setString(m_shownChat);
    fadeBubble(m_chatBubble, m_chatLabel);
}

void ConnectionStatusLayer::fadeBubble(VoSprite* bubble, engine::Label* label)
{
    // A line arriving while the bubble still shows starts the fade afresh; without the stop, two
    // sequences would pull at the same opacity. Bubble and text run separate sequences with waits
    // of their own.
    bubble->stopAllActions();
    label->stopAllActions();
    bubble->runAction(engine::Sequence::create({
        engine::FadeIn::create(kChatFadeTime),
        engine::DelayTime::create(kBubbleWait),
        engine::FadeOut::create(kChatFadeTime),
    }));
    label->runAction(engine::Sequence::create({
        engine::FadeIn::create(kChatFadeTime),
        engine::DelayTime::create(kTextWait),
        engine::FadeOut::create(kChatFadeTime),
    }));
}

void ConnectionStatusLayer::remember(const std::string& line)
{
    if (m_history.size() >= kMaxHistory) {
        // The oldest line goes first, so the history keeps the latest ones in order.
        m_history.erase(m_history.begin());
    }
    m_history.push_back(line);
}

void ConnectionStatusLayer::chatSentByMe(const std::string& text)
{
    // Blank lines are skipped in takeUpLines too, so one put on the awaited list would not be
    // matched when it came back. The bubble is null until init has made it.
    if (isBlank(text) || m_ownBubble == nullptr) {
        return;
    }
    if (m_awaited.size() >= kMaxAwaited) {
        // Lines that do not come back would otherwise pile up; past the limit the oldest is given
        // up.
        m_awaited.erase(m_awaited.begin());
    }
    m_awaited.push_back(text);
    // Shown at once, without waiting for the server; the awaited entry prevents a second showing
    // when the line returns.
    showOwnLine(text);
}

void ConnectionStatusLayer::showOwnLine(const std::string& text)
{
    remember("You: " + text);
    m_ownLabel->setString(text);
    fadeBubble(m_ownBubble, m_ownLabel);
}

void ConnectionStatusLayer::takeUpLines(const std::vector<Received::Line>& lines)
{
    bool othersSpoke = false;
    for (const Received::Line& line : lines) {
        if (isBlank(line.text)) {
            continue;
        }
        // The server keeps each sender's order, so lines awaited before the one that came back
        // were dropped on the way and are awaited no longer.
        const auto back = std::find(m_awaited.begin(), m_awaited.end(), line.text);
        // The text alone does not decide: a line with a sender that is not marked as mine is
        // someone else's, even when it reads the same as an awaited one. A line without a sender
        // is accepted as the echo.
        const bool awaited = back != m_awaited.end() && (line.mine || !line.sender);
        if (awaited) {
            // With A, B and C awaited and B coming back, A and B are removed and C stays. The end
            // of the range is exclusive, hence the + 1.
            m_awaited.erase(m_awaited.begin(), back + 1);
            continue;
        }
        if (line.mine) {
            // Said at this seat but not shown here yet (sent before a reconnect, say).
            if (m_ownBubble != nullptr) {
                showOwnLine(line.text);
            }
            continue;
        }
        const std::string shown = line.sender ? *line.sender + ": " + line.text : line.text;
        // Each line from others enters the history, but the bubble keeps only the last of the
        // batch.
        remember(shown);
        m_shownChat = shown;
        othersSpoke = true;
    }
    if (othersSpoke) {
        // Called once after the loop, so several lines in one frame start a single fade.
        showChat();
    }
}

void ConnectionStatusLayer::onBeforeDraw()
{
    if (m_statusLabel == nullptr) {
        return;
    }
    bool listChanged = false;
    bool chatArrived = false;
    bool connectionLost = false;
    bool reconnecting = false;
    bool seatLost = false;
    bool offline = false;
    std::vector<Received::Line> lines;
    applyUpdates([&](const Received& received) {
        offline = received.offline;
        listChanged = received.listChanged;
        chatArrived = received.chatArrived;
        connectionLost = received.connectionLost;
        reconnecting = received.reconnecting;
        seatLost = received.seatLost;
        if (listChanged) {
            m_shownNames.clear();
            for (const RfbClientInfo& client : received.latestList.clients) {
                m_shownNames.push_back(clientName(client));
            }
        }
        if (chatArrived) {
            lines = received.chatLines;
        }
    });
    if (listChanged) {
        m_statusLabel->setString(connectionLost ? kConnectionError : offline ? kOfflineNotice : "");
        showReconnecting(reconnecting);
        m_playerList->reloadData();
        setpositions();
    }
    if (seatLost) {
        {
            m_received.seatLost = false;
        }
        GenericTextPopup::show(kSeatLostTitle, kSeatLostText);
    }
    if (chatArrived) {
        takeUpLines(lines);
    }
}

void ConnectionStatusLayer::showReconnecting(bool reconnecting)
{
    if (reconnecting == m_reconnectingLabel->isVisible()) {
        return;
    }
    m_reconnectingLabel->stopAllActions();
    m_reconnectingLabel->setOpacity(255);
    m_reconnectingLabel->setVisible(reconnecting);
    if (reconnecting) {
        m_reconnectingLabel->runAction(engine::RepeatForever::create(engine::Sequence::create({
            engine::EaseSteps::createAtRate(engine::FadeTo::create(kReconnectingPulse, 96), kPulseChangesPerSecond),
            engine::EaseSteps::createAtRate(engine::FadeTo::create(kReconnectingPulse, 255), kPulseChangesPerSecond),
        })));
    }
}

void ConnectionStatusLayer::scrollViewDidScroll(engine::ScrollView*) {}

void ConnectionStatusLayer::scrollViewDidZoom(engine::ScrollView*) {}

void ConnectionStatusLayer::tableCellTouched(engine::TableView*, engine::TableViewCell* cell)
{
    engine::log("cell touched at index: %i", static_cast<int>(cell->getIdx()));
}

engine::Size ConnectionStatusLayer::tableCellSizeForIndex(engine::TableView* table, ssize_t)
{
    const engine::Size view = table->getViewSize();
    // At 0.4 of the height, two and a half rows fit: a view of 200 by 160 gives cells of 196 by
    // 64.
    return engine::Size(0.98f * view.width, 0.4f * view.height);
}

engine::TableViewCell* ConnectionStatusLayer::tableCellAtIndex(engine::TableView* table, ssize_t idx)
{
    // The sign is tested before the cast below, which would turn a negative index into a huge one.
    if (idx < 0 || idx >= static_cast<ssize_t>(m_shownNames.size())) {
        return nullptr;
    }
    const std::string& name = m_shownNames[static_cast<size_t>(idx)];
    // The cast gives null both when there is no cell to reuse and when the cell is of another
    // type; either way a new one is made. A reused cell still carries its former name, so the text
    // is set again.
    if (auto* reused = dynamic_cast<PlayerCell*>(table->dequeueCell())) {
        reused->getNameLabel()->setString(name);
        return reused;
    }
    PlayerCell* cell = PlayerCell::create(tableCellSizeForIndex(table, idx));
    if (cell != nullptr) {
        cell->initWithName(name);
    }
    return cell;
}

ssize_t ConnectionStatusLayer::numberOfCellsInTableView(engine::TableView*)
{
    // Counts the same copy that tableCellAtIndex reads, so after a change of m_shownNames the
    // table has to be reloaded to keep its rows in step.
    return static_cast<ssize_t>(m_shownNames.size());
}
