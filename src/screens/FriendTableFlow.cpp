#include "screens/FriendTableFlow.h"

#include "screens/FriendCodePopup.h"
#include "screens/FriendTexts.h"
#include "screens/GameManager.h"
#include "screens/JoinFriendPopup.h"
#include "screens/RematchPopup.h"
#include "screens/ScoreBoardLayer.h"
#include "ui/GenericTextPopup.h"
#include "ui/PopupManager.h"
#include "engine/MenuItem.h"

#include <cstring>
#include <string_view>

namespace {

// The person's own name, also while the computer plays for them ("Bot for Ann").
std::string nameOf(const GameView& view, int clientId)
{
    constexpr std::string_view kComputerFor = "Bot for ";
    for (const RfbClientInfo& client : view.clients.clients) {
        if (client.clientId == clientId) {
            const std::string name(client.name, strnlen(client.name, sizeof client.name));
            return name.rfind(kComputerFor, 0) == 0 ? name.substr(kComputerFor.size()) : name;
        }
    }
    return "Your friend";
}

bool popupListed(Popup* popup)
{
    for (Popup* listed : PopupManager::getInstance()->listed()) {
        if (listed == popup) {
            return true;
        }
    }
    return false;
}

}  // namespace

FriendTableFlow* FriendTableFlow::create(GameManager* manager, std::function<void()> leave)
{
    auto* flow = new FriendTableFlow();
    if (!flow->initWithManager(manager, std::move(leave))) {
        flow->release();
        return nullptr;
    }
    flow->autorelease();
    return flow;
}

bool FriendTableFlow::initWithManager(GameManager* manager, std::function<void()> leave)
{
    if (manager == nullptr || !engine::Node::init()) {
        return false;
    }
    m_manager = manager;
    m_leave = std::move(leave);
    m_manager->addListener(this);
    scheduleUpdate();
    // The field is there at once, so the code can be typed while the connection is made.
    if (m_manager->getView().seating == TableSeating::JoinFriend) {
        m_joinPopup = engine::RefPtr<JoinFriendPopup>(JoinFriendPopup::create(m_manager, m_leave));
        if (m_joinPopup) {
            PopupManager::getInstance()->addPopup(m_joinPopup.get());
        }
    }
    return true;
}

FriendTableFlow::~FriendTableFlow()
{
    detach();
}

void FriendTableFlow::detach()
{
    if (m_manager != nullptr) {
        m_manager->removeListener(this);
        m_manager = nullptr;
    }
}

void FriendTableFlow::gameViewChanged(const GameView& view, Change change)
{
    if (change == Change::Friend) {
        friendChanged(view);
        matchChanged(view);
    } else if (change == Change::State) {
        stateChanged(view);
    }
}

void FriendTableFlow::friendChanged(const GameView& view)
{
    if (view.seating == TableSeating::OpenForFriend && view.friendReady && !m_codePopup && view.friendCode.value_or(RfbFriendCodeMsg{}).state != RfbFriendCodeState::Joined) {
        m_codePopup = engine::RefPtr<FriendCodePopup>(FriendCodePopup::create(m_manager, m_leave));
        if (m_codePopup) {
            PopupManager::getInstance()->addPopup(m_codePopup.get());
        }
    }
    if (m_codePopup) {
        if (view.friendUnavailable) {
            m_codePopup->showUnavailable();
        } else if (view.friendCode) {
            const RfbFriendCodeState state = view.friendCode->state;
            if (state == RfbFriendCodeState::Joined || state == RfbFriendCodeState::Closed) {
                dropPopup(m_codePopup);
            } else {
                m_codePopup->showCode(*view.friendCode);
            }
        }
    }
    if (m_joinPopup) {
        if (view.friendUnavailable) {
            m_joinPopup->showUnavailable();
        } else if (view.codeAnswer) {
            m_joinPopup->showAnswer(*view.codeAnswer);
        }
        if (!popupListed(m_joinPopup.get())) {
            m_joinPopup = engine::RefPtr<JoinFriendPopup>();
        }
    }
}

void FriendTableFlow::dropPopup(engine::RefPtr<FriendCodePopup>& popup)
{
    engine::RefPtr<FriendCodePopup> gone = std::move(popup);
    popup = engine::RefPtr<FriendCodePopup>();
    if (gone && popupListed(gone.get())) {
        PopupManager::getInstance()->removePopup(gone.get());
    }
}

void FriendTableFlow::matchChanged(const GameView& view)
{
    if (!view.match) {
        return;
    }
    const RfbMatchStateMsg& match = *view.match;
    if (match.stage == RfbMatchStage::Playing) {
        if (m_rematchPopup) {
            if (popupListed(m_rematchPopup.get())) {
                PopupManager::getInstance()->removePopup(m_rematchPopup.get());
            }
            m_rematchPopup = engine::RefPtr<RematchPopup>();
        }
        dropEndPopup();
        return;
    }
    if (!m_rematchPopup) {
        showRematch();
    }
    if (!m_rematchPopup) {
        return;
    }
    RematchPopup::Standing standing;
    const RfbMatchSeat* mine = nullptr;
    const RfbMatchSeat* other = nullptr;
    for (const RfbMatchSeat& seat : match.seats) {
        (seat.seatId == view.myClientId ? mine : other) = &seat;
    }
    if (mine == nullptr || other == nullptr) {
        return;
    }
    standing.otherName = nameOf(view, other->seatId);
    const RFBHandClass* own = view.state.getHandByID(view.myClientId);
    const RFBHandClass* theirs = view.state.getHandByID(other->seatId);
    if (match.stage == RfbMatchStage::Asking && own != nullptr && theirs != nullptr) {
        m_rematchPopup->setTitle(own->score > theirs->score ? "You Win: another game?" : "You Lost: another game?");
    }
    standing.score = nameOf(view, mine->seatId) + "  " + std::to_string(mine->gamesWon) + " – " +
                     std::to_string(other->gamesWon) + "  " + standing.otherName;
    standing.secondsLeft = match.secondsLeft;
    standing.iAsked = mine->asked;
    standing.otherAsked = other->asked;
    standing.ended = match.stage == RfbMatchStage::Ended;
    m_rematchPopup->showStanding(standing);
}

void FriendTableFlow::stateChanged(const GameView& view)
{
    bool computer = false;
    for (const RFBHandClass& hand : view.state.hands) {
        computer = computer || (hand.IsPlayer() && hand.isBot);
    }
    ServerConnection* connection = m_manager != nullptr ? m_manager->getConnection() : nullptr;
    m_computerGameOver = view.state.getGameStage() == STAGE_GAME_OVER && computer && connection != nullptr &&
                         connection->hasExtension();
    if (!m_computerGameOver) {
        m_offeredAgain = false;
    }
}

void FriendTableFlow::offerPlayAgain(GenericTextPopup& endPopup)
{
    const engine::Size size = endPopup.getPopUpSize();
    engine::MenuItemSprite* again = FriendTexts::button(FriendTexts::kPlayAgain, size.width * 0.34f, false, [this] {
        if (m_manager != nullptr && m_manager->sendRematch(true)) {
            dropEndPopup();
        }
    });
    if (again == nullptr || endPopup.menu == nullptr || endPopup.okButton == nullptr) {
        return;
    }
    endPopup.okButton->setPositionX(size.width * 0.27f);
    again->setPosition(size.width * 0.73f, endPopup.okButton->getPositionY());
    endPopup.menu->addChild(again);
    m_againButton = again;
}

void FriendTableFlow::showRematch()
{
    if (m_manager == nullptr) {
        return;
    }
    if (m_rematchPopup && popupListed(m_rematchPopup.get())) {
        PopupManager::getInstance()->removePopup(m_rematchPopup.get());
    }
    m_rematchPopup = engine::RefPtr<RematchPopup>(RematchPopup::create(m_manager, m_leave));
    if (m_rematchPopup) {
        PopupManager::getInstance()->addPopup(m_rematchPopup.get());
    }
}

void FriendTableFlow::dropEndPopup()
{
    while (GenericTextPopup* end = endPopup()) {
        PopupManager::getInstance()->removePopup(end);
    }
    m_againButton = nullptr;
}

GenericTextPopup* FriendTableFlow::endPopup() const
{
    for (Popup* popup : PopupManager::getInstance()->listed()) {
        if (auto* end = dynamic_cast<GenericTextPopup*>(popup); end != nullptr && end->getTag() == ScoreBoardLayer::kEndPopupTag) {
            return end;
        }
    }
    return nullptr;
}

void FriendTableFlow::update(float)
{
    // The end-of-game popup comes up on the score board's own frame. Between two people the
    // question says all it says, and answers its OK, so it goes; against the computer it gains
    // "Play again" beside its OK.
    if (m_rematchPopup && popupListed(m_rematchPopup.get())) {
        dropEndPopup();
    } else if (m_computerGameOver && !m_offeredAgain) {
        if (GenericTextPopup* end = endPopup()) {
            m_offeredAgain = true;
            offerPlayAgain(*end);
        }
    }
}
