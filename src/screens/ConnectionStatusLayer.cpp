#include "screens/ConnectionStatusLayer.h"

#include "display/GameConfig.h"
#include "engine/ActionInterval.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "screens/PlayerCell.h"
#include "ui/GenericTextPopup.h"
#include "ui/VoSprite.h"

#include <cstring>

namespace {

const char* const kReconnecting = "Reconnecting\u2026";
const char* const kSeatLostTitle = "SEAT LOST";
const char* const kSeatLostText = "The connection was lost and your seat could not be kept. You are at a new table.";
// The reconnecting word breathes, so the player sees that something is going on.
constexpr float kReconnectingPulse = 0.8f;
// The home button's side in the top-left corner, and the space kept around the status line.
constexpr float kHomeButtonSide = 60.0f;
constexpr float kStatusMargin = 8.0f;

std::string clientName(const RfbClientInfo& client)
{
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
        std::lock_guard<std::mutex> lock(m_lock);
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

    m_chatBubble = VoSprite::create("popup/chat_bg.png");
    if (m_chatBubble == nullptr) {
        return false;
    }
    m_chatBubble->setOpacity(0);
    addChild(m_chatBubble);

    const engine::Size bubble = m_chatBubble->getContentSize();
    m_chatLabel = engine::Label::create(" ", "HelveticaNeue-Bold", config->getAbsoluteFontSize(FONTSIZE_SMALL),
                                        engine::Size(0.95f * bubble.width, 0.9f * bubble.height),
                                        engine::TextHAlignment::CENTER, engine::TextVAlignment::TOP);
    if (m_chatLabel == nullptr) {
        return false;
    }
    m_chatLabel->setColor(engine::Color3B(25, 25, 0));
    m_chatLabel->setOpacity(0);
    m_chatBubble->addChild(m_chatLabel);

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

void ConnectionStatusLayer::ClientListFromServer(RFBClientListClass& list)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_received.previousList = m_received.latestList;
    m_received.latestList = list;
    m_received.listChanged = true;
}

void ConnectionStatusLayer::chatFromServer(const RfbChatMsgClass& line, const std::optional<std::string>& sender)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_received.chatWord1 = line.word1;
    m_received.chatWord2 = line.word2;
    m_received.chatText = line.text;
    m_received.chatSender = sender;
    m_received.chatArrived = true;
}

void ConnectionStatusLayer::serverSocketTimeout()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_received.connectionLost = true;
    m_received.listChanged = true;
}

void ConnectionStatusLayer::serverOffline()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_received.offline = true;
    m_received.listChanged = true;
}

void ConnectionStatusLayer::reconnectStarted()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_received.reconnecting = true;
    m_received.listChanged = true;
}

void ConnectionStatusLayer::connectionRestored(bool seatLost)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_received.connectionLost = false;
    m_received.reconnecting = false;
    m_received.seatLost = m_received.seatLost || seatLost;
    m_received.listChanged = true;
}

bool ConnectionStatusLayer::applyUpdates(const std::function<void(const Received&)>& apply)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_received.listChanged && !m_received.chatArrived) {
        return false;
    }
    apply(m_received);
    m_received.listChanged = false;
    m_received.chatArrived = false;
    return true;
}

void ConnectionStatusLayer::setpositions()
{
    const engine::Size win = GameConfig::Ins()->m_winSize;
    // Beside the home button in the top-left corner: the names sit at the right, the chat at the top
    // centre, and the line must never cover either.
    const engine::Size status = m_statusLabel->getContentSize();
    const float left = kHomeButtonSide + kStatusMargin;
    const float middle = win.height - kHomeButtonSide / 2.0f;
    m_statusLabel->setPosition(left + kStatusMargin + status.width / 2.0f, middle);
    m_statusBacking->setContentSize(engine::Size(status.width + 2.0f * kStatusMargin, status.height + kStatusMargin));
    m_statusBacking->setPosition(left, middle - (status.height + kStatusMargin) / 2.0f);
    m_statusBacking->setVisible(!m_statusLabel->getString().empty() && m_statusLabel->getString() != "+0");
    m_reconnectingLabel->setPosition(0.5f * win.width, 0.62f * win.height);
    const engine::Size bubble = m_chatBubble->getContentSize();
    m_chatBubble->setPosition(0.5f * win.width, win.height - bubble.height / 2.0f);
    m_chatLabel->setPosition(bubble.width / 2.0f, bubble.height / 2.0f);
}

void ConnectionStatusLayer::showChat()
{
    m_chatLabel->setString(m_shownChat);
    m_chatBubble->stopAllActions();
    m_chatLabel->stopAllActions();
    m_chatBubble->runAction(engine::Sequence::create({
        engine::FadeIn::create(kChatFadeTime),
        engine::DelayTime::create(kBubbleWait),
        engine::FadeOut::create(kChatFadeTime),
    }));
    m_chatLabel->runAction(engine::Sequence::create({
        engine::FadeIn::create(kChatFadeTime),
        engine::DelayTime::create(kTextWait),
        engine::FadeOut::create(kChatFadeTime),
    }));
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
            m_shownChat = received.chatSender ? *received.chatSender + ": " + received.chatText : received.chatText;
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
            std::lock_guard<std::mutex> lock(m_lock);
            m_received.seatLost = false;
        }
        GenericTextPopup::show(kSeatLostTitle, kSeatLostText);
    }
    if (chatArrived) {
        showChat();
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
            engine::FadeTo::create(kReconnectingPulse, 96),
            engine::FadeTo::create(kReconnectingPulse, 255),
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
    return engine::Size(0.98f * view.width, 0.4f * view.height);
}

engine::TableViewCell* ConnectionStatusLayer::tableCellAtIndex(engine::TableView* table, ssize_t idx)
{
    if (idx < 0 || idx >= static_cast<ssize_t>(m_shownNames.size())) {
        return nullptr;
    }
    const std::string& name = m_shownNames[static_cast<size_t>(idx)];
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
    return static_cast<ssize_t>(m_shownNames.size());
}
