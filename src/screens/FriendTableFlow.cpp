/*
 * Turns changes of the game manager's view into popups being opened, updated and removed. It
 * listens to the manager from init until detach, and acts only on Friend changes: first the code
 * and join popups, then the match between the two players. It holds a reference to each popup it
 * opened, and a popup can leave the PopupManager's list by itself, so a set pointer does not mean
 * that the popup is on screen; popupListed tells that. Each frame, update keeps the rematch
 * question on top.
 */
#include "screens/FriendTableFlow.h"

#include "screens/FriendCodePopup.h"
#include "screens/GameManager.h"
#include "screens/JoinFriendPopup.h"
#include "screens/RematchPopup.h"
#include "screens/ScoreBoardLayer.h"
#include "ui/PopupManager.h"

#include <cstring>
#include <string_view>

namespace {

// The person's own name, also while the computer plays for them ("Bot for Ann").
std::string nameOf(const GameView& view, int clientId)
{
    constexpr std::string_view kComputerFor = "Bot for ";
    for (const RfbClientInfo& client : view.clients.clients) {
        if (client.clientId == clientId) {
            // The name is read from a fixed-size field, and strnlen stops at the field's end
            // should no terminator come before it.
            const std::string name(client.name, strnlen(client.name, sizeof client.name));
            return name.rfind(kComputerFor, 0) == 0 ? name.substr(kComputerFor.size()) : name;
        }
    }
    return "Your friend";
}

// Compares addresses only, so the popup itself is not touched.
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
    if (manager == nullptr) {
        return nullptr;
    }
    auto* flow = new FriendTableFlow();
    flow->m_manager = manager;
    flow->m_leave = std::move(leave);
    return finishCreate(flow);
}

bool FriendTableFlow::init()
{
    if (!engine::Node::init()) {
        return false;
    }
    // Pairs with removeListener in detach: the manager keeps a plain pointer to this node, which
    // must be taken out before the node is destroyed.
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

// Clearing m_manager makes a second call harmless, so the destructor can follow an explicit
// detach. It also marks the flow as detached for showRematch and matchChanged, which check it
// before using the manager.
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
    }
}

void FriendTableFlow::friendChanged(const GameView& view)
{
    // Joined is ruled out because the branch below empties m_codePopup on that state; a later
    // Friend change with the same view would otherwise open the code again.
    if (view.seating == TableSeating::OpenForFriend && view.friendReady && !m_codePopup && view.friendCode.value_or(RfbFriendCodeMsg{}).state != RfbFriendCodeState::Joined) {
        m_codePopup = engine::RefPtr<FriendCodePopup>(FriendCodePopup::create(m_manager, m_leave));
        if (m_codePopup) {
            PopupManager::getInstance()->addPopup(m_codePopup.get());
        }
    }
    if (m_codePopup) {
        // Being unable to seat a friend outranks any code still in the view, so an old code is not
        // shown over the reason.
        if (view.friendUnavailable || view.friendOffline) {
            m_codePopup->showUnavailable(view.friendOffline ? FriendTexts::kFriendOffline : FriendTexts::kNoFriendTables);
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
        if (view.friendUnavailable || view.friendOffline) {
            m_joinPopup->showUnavailable(view.friendOffline ? FriendTexts::kFriendOffline : FriendTexts::kNoFriendTables);
        } else if (view.codeAnswer) {
            m_joinPopup->showAnswer(*view.codeAnswer);
        }
        // Checked after the answer is passed on, since the popup may be gone by then. Letting go
        // of it keeps later answers from reaching a popup that is off the screen.
        if (!popupListed(m_joinPopup.get())) {
            m_joinPopup = engine::RefPtr<JoinFriendPopup>();
        }
    }
}

void FriendTableFlow::dropPopup(engine::RefPtr<FriendCodePopup>& popup)
{
    // The member is emptied before the removal, so anything that runs during removePopup already
    // finds no code popup; the local reference keeps the object alive until the end.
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
    // A game under way needs no question. The pointer is cleared even if the popup had already
    // left the list, because a set pointer would stop the question from being opened after the
    // next game.
    if (match.stage == RfbMatchStage::Playing) {
        if (m_rematchPopup) {
            if (popupListed(m_rematchPopup.get())) {
                PopupManager::getInstance()->removePopup(m_rematchPopup.get());
            }
            m_rematchPopup = engine::RefPtr<RematchPopup>();
        }
        // With the game-over screen up, removing it lets the score board go on. Without it, the
        // manager may still be holding back the new game's state, and playAgain releases that.
        if (endPopup() != nullptr) {
            dropEndPopup();
        } else if (m_manager != nullptr && m_manager->isHoldingGameEnd()) {
            // Agreed before the game-over screen came up: the table goes on without it.
            m_manager->playAgain();
        }
        return;
    }
    // The question is opened once per game end: if it leaves the list by itself, the pointer stays
    // set and later changes do not bring it back.
    if (!m_rematchPopup) {
        showRematch();
    }
    // Still empty when the flow is detached or the popup could not be made.
    if (!m_rematchPopup) {
        return;
    }
    RematchPopup::Standing standing;
    const RfbMatchSeat* mine = nullptr;
    const RfbMatchSeat* other = nullptr;
    // Sorts the seats by id: with myClientId 9, seats 7 and 9 give other = 7 and mine = 9. Both
    // are needed for a standing.
    for (const RfbMatchSeat& seat : match.seats) {
        (seat.seatId == view.myClientId ? mine : other) = &seat;
    }
    if (mine == nullptr || other == nullptr) {
        return;
    }
    standing.otherName = nameOf(view, other->seatId);
    const RFBHandClass* own = view.state.getHandByID(view.myClientId);
    const RFBHandClass* theirs = view.state.getHandByID(other->seatId);
    // The title is set only while the question is open, so once the match has ended it keeps its
    // last wording.
    if (match.stage == RfbMatchStage::Asking && own != nullptr && theirs != nullptr) {
        m_rematchPopup->setTitle(own->score > theirs->score ? "You Win: another game?" : "You Lost: another game?");
    }
    // The player's own side comes first, as in "Ann  2 – 1  Bob".
    standing.score = nameOf(view, mine->seatId) + "  " + std::to_string(mine->gamesWon) + " – " +
                     std::to_string(other->gamesWon) + "  " + standing.otherName;
    standing.secondsLeft = match.secondsLeft;
    standing.iAsked = mine->asked;
    standing.otherAsked = other->asked;
    standing.ended = match.stage == RfbMatchStage::Ended;
    m_rematchPopup->showStanding(standing);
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
    // The score board then goes on as after its "Play again": the table takes up the new game.
    while (Popup* end = endPopup()) {
        PopupManager::getInstance()->removePopup(end);
    }
}

Popup* FriendTableFlow::endPopup() const
{
    for (Popup* popup : PopupManager::getInstance()->listed()) {
        // The rematch question is passed over whatever its tag, so dropEndPopup cannot take it
        // away.
        if (popup != m_rematchPopup.get() && popup->getTag() == ScoreBoardLayer::kEndPopupTag) {
            return popup;
        }
    }
    return nullptr;
}

void FriendTableFlow::update(float)
{
    // The game-over screen comes up on the score board's own frame, maybe after the question:
    // the question goes back on top.
    if (!m_rematchPopup || !popupListed(m_rematchPopup.get())) {
        return;
    }
    const std::vector<Popup*> listed = PopupManager::getInstance()->listed();
    // The last popup listed is the top one, and the list cannot be empty, as the question was just
    // found in it. A list of question, game-over becomes game-over, question, and the next frame
    // finds nothing to do.
    if (listed.back() != m_rematchPopup.get()) {
        engine::RefPtr<RematchPopup> keep = m_rematchPopup;
        PopupManager::getInstance()->removePopup(keep.get());
        PopupManager::getInstance()->addPopup(keep.get());
    }
}
