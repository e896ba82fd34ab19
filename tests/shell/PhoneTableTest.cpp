#include "shell/ShellTestSupport.h"

#include "app/EditUserNamePopup.h"
#include "app/MainMenuLayer.h"
#include "app/SceneManager.h"
#include "app/SelectProfilePicPopup.h"
#include "display/DesignArea.h"
#include "display/GameConfig.h"
#include "display/UserPreferences.h"
#include "engine/ControlButton.h"
#include "engine/EditBox.h"
#include "engine/Label.h"
#include "engine/MenuItem.h"
#include "engine/Renderer.h"
#include "model/HandIds.h"
#include "net/RfbChatMsgClass.h"
#include "screens/CardLayer.h"
#include "screens/CardSprite.h"
#include "screens/ChatPopup.h"
#include "screens/ConnectionStatusLayer.h"
#include "screens/HUDLayer.h"
#include "screens/HintControl.h"
#include "screens/ProfilePicSprite.h"
#include "screens/ScoreBoardLayer.h"
#include "ui/GenericTwoButtonPopup.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"
#include "ui/VoCircleTimer.h"
#include "util/Clock.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

using engine::Rect;
using engine::Vec2;

namespace {

// A phone held upright, in points; the desktop's window for comparison.
const engine::Size kPhone(390.0f, 844.0f);
const engine::Size kDesktop(1280.0f, 720.0f);
constexpr float kSmallestTap = 44.0f;
constexpr float kSmallestText = 12.0f;

std::string shotPath(const std::string& name)
{
    std::filesystem::create_directories(CRIB_SHOT_DIR);
    return std::string(CRIB_SHOT_DIR) + "/" + name;
}

bool shownOnScreen(const engine::Node* node)
{
    for (const engine::Node* n = node; n != nullptr; n = n->getParent()) {
        if (!n->isVisible()) {
            return false;
        }
    }
    return true;
}

// A node's content in window units.
Rect worldBox(const engine::Node* node)
{
    const engine::Size size = node->getContentSize();
    return node->getNodeToWorldTransform().apply(Rect(0.0f, 0.0f, size.width, size.height));
}

// How many window units one unit of the node's own height is.
float worldScaleY(const engine::Node* node)
{
    const Vec2 a = node->convertToWorldSpace(Vec2(0, 0));
    const Vec2 b = node->convertToWorldSpace(Vec2(0, 1));
    return std::hypot(b.x - a.x, b.y - a.y);
}

// Boxes that share more than a sliver.
[[maybe_unused]] bool overlap(const Rect& a, const Rect& b)
{
    constexpr float kSliver = 1.0f;
    return std::min(a.getMaxX(), b.getMaxX()) - std::max(a.getMinX(), b.getMinX()) > kSliver &&
           std::min(a.getMaxY(), b.getMaxY()) - std::max(a.getMinY(), b.getMinY()) > kSliver;
}

bool inside(const Rect& box, const engine::Size& win)
{
    constexpr float kSlack = 0.5f;
    return box.getMinX() >= -kSlack && box.getMinY() >= -kSlack && box.getMaxX() <= win.width + kSlack &&
           box.getMaxY() <= win.height + kSlack;
}

}  // namespace

// The real app on a phone's window (and the desktop's), a deal played by finger from "Play" to
// the show of the crib, each stage looked at as a player sees it.
class PhoneTableBase : public ShellTest {
protected:
    // The window, in points.
    virtual engine::Size windowSize() const = 0;

    static constexpr int kFramesPerSecond = 20;
    static constexpr int kSettleFrames = 16;
    static constexpr int kTapPause = 12;
    static constexpr int kMaxFrames = 12000;

    void SetUp() override
    {
        ShellTest::SetUp();
        useWindow(windowSize());
        UserPreferences::getInstance()->setUsername("Bo");
        UserPreferences::getInstance()->setProfilePicId(3);
        launch();
    }

    engine::Size win() const { return driver->director()->getWinSize(); }
    // Window points (the offscreen view's pixels) per unit of the design area.
    float pointsPerUnit() const { return driver->director()->getRenderer()->getUnitScale(); }

    // One finger event at a window point (units).
    void finger(Uint32 type, const Vec2& at)
    {
        const Vec2 pixel = driver->director()->convertToPixels(at);
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = 3;
        e.tfinger.x = pixel.x / windowSize().width;
        e.tfinger.y = pixel.y / windowSize().height;
        driver->director()->handleEvent(e);
    }

    // A finger put down at `from`, moved to `to` over a few frames, lifted there.
    void fingerDrag(const Vec2& from, const Vec2& to)
    {
        constexpr int kMoves = 5;
        finger(SDL_FINGERDOWN, from);
        driver->step();
        for (int i = 1; i <= kMoves; ++i) {
            finger(SDL_FINGERMOTION, from + (to - from) * (static_cast<float>(i) / kMoves));
            driver->step();
        }
        finger(SDL_FINGERUP, to);
        driver->step();
    }

    // A finger put down on the node's centre and lifted there, as SDL reports it.
    void fingerTap(const engine::Node* node)
    {
        const Vec2 centre = engine::TestDriver::worldCentre(node);
        finger(SDL_FINGERDOWN, centre);
        finger(SDL_FINGERUP, centre);
    }

    std::string name(const std::string& what) const { return what + "_" + sizeName(windowSize()) + ".png"; }

    std::vector<CardSprite*> cardsOf(int handId)
    {
        std::vector<CardSprite*> cards;
        CardLayer* table = SceneManager::getInst()->m_cardLayer;
        for (CardSprite* card : driver->findAll<CardSprite>()) {
            const CardPlaces::Place* place = table->placeOf(card);
            if (place != nullptr && place->handId == handId) {
                cards.push_back(card);
            }
        }
        std::sort(cards.begin(), cards.end(),
                  [](CardSprite* a, CardSprite* b) { return a->getPositionX() < b->getPositionX(); });
        return cards;
    }

    // No text drawn smaller than a phone's smallest readable size.
    void expectTextReadable()
    {
        for (engine::Label* label : driver->findAll<engine::Label>()) {
            const std::string& text = label->getString();
            if (!shownOnScreen(label) || text.find_first_not_of(' ') == std::string::npos) {
                continue;
            }
            const float points = label->getFontSize() * worldScaleY(label) * pointsPerUnit();
            EXPECT_GE(points, kSmallestText) << "\"" << text << "\" is " << points << " points high";
        }
    }

    // Something a finger must hit is big enough and lies inside the window.
    void expectTappable(const engine::Node* node, const std::string& what)
    {
        if (!shownOnScreen(node)) {
            return;
        }
        const Rect box = worldBox(node);
        EXPECT_GE(box.size.width * pointsPerUnit(), kSmallestTap) << what;
        EXPECT_GE(box.size.height * pointsPerUnit(), kSmallestTap) << what;
        EXPECT_TRUE(inside(box, win())) << what;
    }

    // Every part of the table that a card or another part must not cover, with its name.
    std::vector<std::pair<std::string, Rect>> solidParts()
    {
        SceneManager* scenes = SceneManager::getInst();
        HUDLayer* hud = scenes->m_hudLayer;
        ScoreBoardLayer* board = scenes->m_scoreBoardLayer;
        const std::vector<std::pair<std::string, const engine::Node*>> parts = {
            {"OK", hud->getOkButton()},
            {"home", hud->getHomeButton()},
            {"explain", hud->getExplainButton()},
            {"chat", hud->getChatButton()},
            {"hints", scenes->m_cardLayer->getHintControl()->getButton()},
            {"throw", scenes->m_cardLayer->getThrowButton()},
            {"board", board->getBoard()},
            {"bottom timer", board->getBottomTimer()},
            {"top timer", board->getTopTimer()},
            {"bottom picture", board->getBottomPicture()},
            {"top picture", board->getTopPicture()},
            {"bottom name", board->getBottomPicture()->getNameLabel()},
            {"top name", board->getTopPicture()->getNameLabel()},
            {"crib box", board->getCribMarker()},
        };
        std::vector<std::pair<std::string, Rect>> boxes;
        for (const auto& [what, node] : parts) {
            if (shownOnScreen(node)) {
                boxes.emplace_back(what, worldBox(node));
            }
        }
        return boxes;
    }

    // Frames (without the server's clock, so the deal waits) until no card moves or turns.
    void waitForCardsAtRest()
    {
        auto moving = [this] {
            for (CardSprite* card : driver->findAll<CardSprite>()) {
                if (card->getNumberOfRunningActions() > 0 || card->getPosition() != card->getTargetPosition()) {
                    return true;
                }
            }
            return false;
        };
        for (int frame = 0; frame < 200 && moving(); ++frame) {
            driver->step();
        }
        EXPECT_FALSE(moving());
        // A card turns over after it arrives.
        driver->stepFor(2.0f * CardSprite::kTurnHalfTime + 0.1f);
    }

    // What a player must be able to read and reach at this stage, and that nothing lies where it
    // hides something else.
    // On the desktop's window (and a phone turned sideways, which shows the same landscape table)
    // the layout stays as it always was: its other seat's cards may lie against the turn timer
    // and its OK button against the player's; there only the player's own cards are checked
    // against the rest, and sizes only where the window is big enough for them.
    void expectTableFits(GameStateStage stage, bool sizes = true)
    {
        SCOPED_TRACE("stage " + std::to_string(stage));
        waitForCardsAtRest();
        const bool upright = win().height > win().width;
        SceneManager* scenes = SceneManager::getInst();
        HUDLayer* hud = scenes->m_hudLayer;
        if (sizes) {
            expectTextReadable();
        }
        for (const engine::Node* control :
             {static_cast<const engine::Node*>(hud->getOkButton()), static_cast<const engine::Node*>(hud->getHomeButton()),
              static_cast<const engine::Node*>(hud->getExplainButton()),
              static_cast<const engine::Node*>(hud->getChatButton()),
              static_cast<const engine::Node*>(scenes->m_cardLayer->getHintControl()->getButton())}) {
            if (sizes) {
                expectTappable(control, control->getDescription());
            }
        }
        const std::vector<std::pair<std::string, Rect>> solids = solidParts();
        for (const auto& [what, box] : solids) {
            EXPECT_TRUE(inside(box, win())) << what;
        }
        // Every word on the table is whole inside the window, the names above the pictures too.
        for (engine::Label* label : driver->findAll<engine::Label>()) {
            if (shownOnScreen(label) && label->getString().find_first_not_of(' ') != std::string::npos) {
                EXPECT_TRUE(inside(worldBox(label), win())) << "\"" << label->getString() << "\"";
            }
        }
        if (upright) {
            for (std::size_t i = 0; i < solids.size(); ++i) {
                for (std::size_t j = i + 1; j < solids.size(); ++j) {
                    // A name belongs to its picture.
                    const std::string seat = solids[i].first.substr(0, solids[i].first.find(' '));
                    if (solids[i].first == seat + " picture" && solids[j].first == seat + " name") {
                        continue;
                    }
                    EXPECT_FALSE(overlap(solids[i].second, solids[j].second)) << solids[i].first << " and " << solids[j].first;
                }
            }
        }
        ScoreBoardLayer* board = scenes->m_scoreBoardLayer;
        const std::vector<CardSprite*> own = cardsOf(board->getBottomHandId());
        const std::vector<std::pair<const char*, std::vector<CardSprite*>>> piles = {
            {"own", own},
            {"other seat's", cardsOf(board->getTopHandId())},
            {"count", cardsOf(HAND_TABLE)},
            {"earlier count", cardsOf(HAND_WASTE)},
            {"crib", cardsOf(HAND_CRIB)},
        };
        for (const auto& [pile, cards] : piles) {
            for (CardSprite* card : cards) {
                const Rect box = worldBox(card);
                EXPECT_TRUE(inside(box, win())) << pile << " card " << card->getCardId();
                for (const auto& [what, solid] : solids) {
                    // The crib lies in its box.
                    if ((!upright && cards != own) || (std::string(pile) == "crib" && what == "crib box")) {
                        continue;
                    }
                    EXPECT_FALSE(overlap(box, solid)) << pile << " card " << card->getCardId() << " on the " << what;
                }
            }
        }
        // While the player picks cards, each shows a strip a finger can hit: the part the card to
        // its right leaves uncovered.
        const bool picking = stage == STAGE_DISCARD || stage == STAGE_PEGGING;
        for (std::size_t i = 0; i < own.size() && sizes && picking; ++i) {
            const Rect box = worldBox(own[i]);
            const float right = i + 1 < own.size() ? std::min(box.getMaxX(), worldBox(own[i + 1]).getMinX()) : box.getMaxX();
            EXPECT_GE((right - box.getMinX()) * pointsPerUnit(), kSmallestTap) << "card " << own[i]->getCardId();
            EXPECT_GE(box.size.height * pointsPerUnit(), kSmallestTap) << "card " << own[i]->getCardId();
        }
    }

    // Plays by finger from the table's first frame, checking each stage of interest once it has
    // come to rest, until `last` has been checked (or the deal is stuck). Returns the stages seen.
    std::set<GameStateStage> playUntil(GameStateStage last, bool saveShots, bool hints = false)
    {
        HUDLayer* hud = SceneManager::getInst()->m_hudLayer;
        std::set<GameStateStage> seen;
        GameStateStage stage = STAGE_IDLE;
        int stageSince = 0;
        int lastTap = -kTapPause;
        bool countPictured = false;
        bool throwChecked = false;
        for (int frame = 1; frame <= kMaxFrames && seen.count(last) == 0; ++frame) {
            driver->step();
            if (frame % kFramesPerSecond == 0) {
                Clock::advance(1);
            }
            // The in-process server and the connection's threads run beside the frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (hud->getShownStage() != stage) {
                stage = hud->getShownStage();
                stageSince = frame;
            }
            if (frame - stageSince == kSettleFrames && seen.insert(stage).second) {
                if (stage == STAGE_DISCARD || stage == STAGE_PEGGING || stage == STAGE_SHOW_HAND ||
                    stage == STAGE_SHOW_CRIBBER_HAND || stage == STAGE_SHOW_CRIB) {
                    expectTableFits(stage);
                }
                if (saveShots) {
                    driver->saveScreenshot(shotPath(name("stage" + std::to_string(stage))));
                }
            }
            CardLayer* cards = SceneManager::getInst()->m_cardLayer;
            if (!throwChecked && stage == STAGE_DISCARD && cards->getThrowButton()->isVisible()) {
                // Two cards chosen and raised, the Throw button beside them.
                expectTableFits(stage);
                if (saveShots) {
                    driver->saveScreenshot(shotPath(name("discard_throw")));
                }
                throwChecked = true;
            }
            if (saveShots && !countPictured && stage == STAGE_PEGGING && cardsOf(HAND_TABLE).size() >= 2) {
                // The pegging as it is played: a count on the table.
                waitForCardsAtRest();
                driver->saveScreenshot(shotPath(name("pegging_count")));
                countPictured = true;
            }
            if (frame - lastTap < kTapPause || frame - stageSince <= kSettleFrames) {
                continue;
            }
            HintControl* hint = SceneManager::getInst()->m_cardLayer->getHintControl();
            if (hints && !hint->isOn() && hint->getButton()->isVisible()) {
                fingerTap(hint->getButton());
                lastTap = frame;
                driver->step();
                expectTableFits(stage);
                if (saveShots) {
                    driver->saveScreenshot(shotPath(name("hint")));
                }
                continue;
            }
            if (hud->getOkButton()->isVisible()) {
                fingerTap(hud->getOkButton());
                lastTap = frame;
                continue;
            }
            if (stage != STAGE_CUT && stage != STAGE_DISCARD && stage != STAGE_PEGGING) {
                continue;
            }
            if (engine::Node* next = nextTap(stage)) {
                fingerTap(next);
                lastTap = frame;
            }
        }
        return seen;
    }

    void startTable()
    {
        driver->step(30);
        MainMenuLayer* menu = findFirst<MainMenuLayer>();
        ASSERT_NE(menu, nullptr);
        fingerTap(menu->entryButton("Play online"));
        driver->step();
        ASSERT_NE(SceneManager::getInst()->m_hudLayer, nullptr);
    }

};

class PhoneTable : public PhoneTableBase, public testing::WithParamInterface<engine::Size> {
protected:
    engine::Size windowSize() const override { return GetParam(); }
};

TEST_P(PhoneTable, TheMenuFitsAndAnswersAFinger)
{
    driver->step(30);
    driver->saveScreenshot(shotPath(name("menu")));
    MainMenuLayer* menu = findFirst<MainMenuLayer>();
    ASSERT_NE(menu, nullptr);
    expectTextReadable();
    std::vector<Rect> boxes;
    for (const engine::Node* button :
         {static_cast<const engine::Node*>(menu->entryButton("Play online")), static_cast<const engine::Node*>(menu->entryButton("Change Name")),
          static_cast<const engine::Node*>(menu->entryButton("Change ProfilePic")), static_cast<const engine::Node*>(menu->m_levelButton),
          static_cast<const engine::Node*>(menu->m_rateUsButton)}) {
        expectTappable(button, button->getDescription());
        for (const Rect& other : boxes) {
            EXPECT_FALSE(overlap(worldBox(button), other));
        }
        boxes.push_back(worldBox(button));
    }
    // A finger on the name box starts the text input (a phone's keyboard), and typing reaches it.
    fingerTap(menu->entryButton("Change Name"));
    driver->step(10);
    expectTextReadable();
    const std::vector<engine::EditBox*> nameBoxes = driver->findAll<engine::EditBox>();
    ASSERT_EQ(nameBoxes.size(), 1u);
    expectTappable(nameBoxes.front(), "name box");
    fingerTap(nameBoxes.front());
    driver->step();
    EXPECT_EQ(driver->director()->getTextInputTarget(), nameBoxes.front());
    driver->typeText("Al");
    driver->step(10);
    driver->saveScreenshot(shotPath(name("name_popup")));
    EXPECT_EQ(UserPreferences::getInstance()->getUserName(), "Al");

    // An empty name is refused with a word inside the popup's frame.
    EditUserNamePopup* popup = findFirst<EditUserNamePopup>();
    ASSERT_NE(popup, nullptr);
    driver->pressDelete(2);
    fingerTap(popup->m_okButton);
    driver->step(10);
    ASSERT_TRUE(popup->m_problem->isVisible());
    const Rect word = worldBox(popup->m_problem);
    const Rect frame = worldBox(popup->background);
    EXPECT_TRUE(frame.containsPoint(word.origin) && frame.containsPoint(Vec2(word.getMaxX(), word.getMaxY())))
        << "inside the popup";
    EXPECT_FALSE(overlap(worldBox(popup->m_problem), worldBox(popup->m_okButton)));
    EXPECT_FALSE(overlap(worldBox(popup->m_problem), worldBox(popup->m_editBox)));
    expectTextReadable();
    driver->saveScreenshot(shotPath(name("name_popup_empty")));
}

TEST_P(PhoneTable, ADealPlayedByFingerFitsTheWindow)
{
    startTable();
    // With the hints on, so their advice is looked at too.
    const std::set<GameStateStage> seen = playUntil(STAGE_SHOW_CRIB, true, true);
    EXPECT_TRUE(SceneManager::getInst()->m_cardLayer->getHintControl()->isOn());
    for (GameStateStage stage : {STAGE_CUT, STAGE_DISCARD, STAGE_PEGGING, STAGE_SHOW_HAND, STAGE_SHOW_CRIB}) {
        EXPECT_EQ(seen.count(stage), 1u) << "stage " << stage << " never came";
    }
    ScoreBoardLayer* board = SceneManager::getInst()->m_scoreBoardLayer;
    EXPECT_NE(board->getBottomPicture()->getScoreLabel()->getString() + board->getTopPicture()->getScoreLabel()->getString(),
              "00")
        << "somebody scored in a whole deal";
}

class PhoneTableTurned : public PhoneTableBase {
protected:
    engine::Size windowSize() const override { return kPhone; }
};

// Turning the phone to landscape and back lays the table out again, the game going on.
TEST_F(PhoneTableTurned, TheTableFollowsTheWindowsShape)
{
    startTable();
    ASSERT_EQ(playUntil(STAGE_DISCARD, false).count(STAGE_DISCARD), 1u);
    ScoreBoardLayer* board = SceneManager::getInst()->m_scoreBoardLayer;
    // The quit question, open while the phone turns, turns with it.
    fingerTap(SceneManager::getInst()->m_hudLayer->getHomeButton());
    driver->step(10);
    Popup* quit = driver->findAll<GenericTwoButtonPopup>().front();
    EXPECT_GT(quit->closeButton->getScale(), 1.0f) << "grown for a finger";
    ASSERT_TRUE(driver->director()->resizeOffscreen(engine::Size(844.0f, 390.0f)));
    driver->step(20);
    EXPECT_EQ(win(), DesignArea::kLandscape);
    EXPECT_EQ(quit->background->getPosition(), Vec2(640.0f, 360.0f));
    EXPECT_EQ(quit->closeButton->getScale(), 1.0f) << "as the desktop shows it";
    PopupManager::getInstance()->removePopup(quit);
    EXPECT_EQ(board->getBoard()->getPosition(), Vec2(0.55f * 1280.0f, 0.54f * 720.0f));
    driver->saveScreenshot(shotPath("turned_844x390.png"));
    expectTableFits(STAGE_DISCARD, false);
    ASSERT_TRUE(driver->director()->resizeOffscreen(kPhone));
    driver->step(20);
    EXPECT_TRUE(GameConfig::Ins()->isPortrait());
    EXPECT_EQ(win(), DesignArea::forWindow(kPhone).size);
    expectTableFits(STAGE_DISCARD);
    // The deal goes on where it was.
    EXPECT_EQ(playUntil(STAGE_PEGGING, false).count(STAGE_PEGGING), 1u);

    // A lost connection is said where it covers neither a card nor a button.
    SceneManager::getInst()->m_connectionStatusLayer->serverSocketTimeout();
    driver->step(2);
    const engine::Label* status = SceneManager::getInst()->m_connectionStatusLayer->getStatusLabel();
    ASSERT_EQ(status->getString(), "Connection Error!");
    const Rect line = worldBox(status);
    EXPECT_TRUE(inside(line, win()));
    for (const auto& [what, box] : solidParts()) {
        EXPECT_FALSE(overlap(line, box)) << what;
    }
    for (CardSprite* card : driver->findAll<CardSprite>()) {
        EXPECT_FALSE(overlap(line, worldBox(card))) << card->getCardId();
    }
}

// Every popup a player meets fits the phone: its panel inside the window, its words readable,
// its buttons big enough for a finger.
TEST_F(PhoneTableTurned, ThePopupsFitThePhone)
{
    auto expectPopupFits = [this](const std::string& what) {
        SCOPED_TRACE(what);
        driver->step(10);
        driver->saveScreenshot(shotPath("popup_" + what + "_390x844.png"));
        expectTextReadable();
        const std::vector<Popup*> popups = driver->findAll<Popup>();
        ASSERT_FALSE(popups.empty());
        Popup* popup = popups.back();
        if (popup->background != nullptr) {
            EXPECT_TRUE(inside(worldBox(popup->background), win()));
        }
        for (engine::MenuItem* item : driver->findAll<engine::MenuItem>(popup)) {
            expectTappable(item, "popup button");
        }
        for (engine::Label* label : driver->findAll<engine::Label>(popup)) {
            if (shownOnScreen(label) && !label->getString().empty()) {
                EXPECT_TRUE(inside(worldBox(label), win())) << label->getString();
            }
        }
        if (popup->titleLabel != nullptr && popup->closeButton != nullptr) {
            EXPECT_FALSE(overlap(worldBox(popup->titleLabel), worldBox(popup->closeButton)));
        }
    };
    driver->step(30);
    MainMenuLayer* menu = findFirst<MainMenuLayer>();
    ASSERT_NE(menu, nullptr);
    fingerTap(menu->entryButton("Change ProfilePic"));
    expectPopupFits("picture");
    // A finger drags the pictures along, as the mouse does.
    auto* pictures = findFirst<SelectProfilePicPopup>();
    ASSERT_NE(pictures, nullptr);
    const Vec2 before = pictures->m_tableView->getContentOffset();
    const Vec2 middle = engine::TestDriver::worldCentre(pictures->m_tableView);
    fingerDrag(middle, middle - Vec2(150.0f, 0.0f));
    EXPECT_LT(pictures->m_tableView->getContentOffset().x, before.x - 50.0f);
    PopupManager::getInstance()->removePopup(driver->findAll<Popup>().back());
    startTable();
    // Once the wait for an opponent, whose sign takes every touch, is over.
    ASSERT_EQ(playUntil(STAGE_CUT, false).count(STAGE_CUT), 1u);
    fingerTap(SceneManager::getInst()->m_hudLayer->getChatButton());
    expectPopupFits("chat");
    // A line typed after a finger on the box, and one from the other seat: both in sight, whole.
    ChatPopup* chat = findFirst<ChatPopup>();
    ASSERT_NE(chat, nullptr);
    fingerTap(chat->getEditBox());
    driver->step();
    EXPECT_EQ(driver->director()->getTextInputTarget(), chat->getEditBox());
    driver->typeText("good luck");
    fingerTap(chat->getOkButton());
    RfbChatMsgClass line;
    line.text = "thanks, you too";
    SceneManager::getInst()->m_connectionStatusLayer->chatFromServer(line);
    driver->step(12);
    driver->saveScreenshot(shotPath("chat_lines_390x844.png"));
    expectTextReadable();
    for (const engine::Node* bubble : {static_cast<const engine::Node*>(SceneManager::getInst()->m_connectionStatusLayer->getChatBubble())}) {
        EXPECT_TRUE(inside(worldBox(bubble), win()));
    }
    fingerTap(SceneManager::getInst()->m_hudLayer->getHomeButton());
    expectPopupFits("quit");
    // "NO": the game goes on, to the first show, whose points the explain button sets out.
    for (engine::MenuItem* item : driver->findAll<engine::MenuItem>(driver->findAll<Popup>().back())) {
        if (item->getTag() == GenericTwoButtonPopup::kRightTag) {
            fingerTap(item);
        }
    }
    driver->step();
    ASSERT_EQ(playUntil(STAGE_SHOW_HAND, false).count(STAGE_SHOW_HAND), 1u);
    fingerTap(SceneManager::getInst()->m_hudLayer->getExplainButton());
    expectPopupFits("explain");
}

INSTANTIATE_TEST_SUITE_P(PhoneAndDesktop, PhoneTable, testing::Values(kPhone, kDesktop),
                         [](const testing::TestParamInfo<engine::Size>& info) { return ShellTest::sizeName(info.param); });
