// web_desktop_player --port N [--name NAME] [--timeout SECONDS]: the desktop app on the offscreen
// director, with the online server at 127.0.0.1:N, taps "Play online" and plays one deal as a player
// does: the OK whenever it shows, and a pulsing card in the cut, the discard and the count.
// Prints each stage the table shows; exits 0 once a whole deal has been shown (the crib's show,
// then the next deal or the game's end), 1 when none was within the time, 2 on bad arguments.
#include "app/AppDelegate.h"
#include "app/MainMenuLayer.h"
#include "app/SceneManager.h"
#include "display/GameConfig.h"
#include "display/UserPreferences.h"
#include "engine/ControlButton.h"
#include "engine/FileUtils.h"
#include "engine/MenuItem.h"
#include "engine/UserDefault.h"
#include "engine/testing/TestDriver.h"
#include "model/GameStateStage.h"
#include "screens/CardLayer.h"
#include "screens/CardSprite.h"
#include "screens/HUDLayer.h"
#include "util/ServerLog.h"
#include "util/UtilityFuncsCPP.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

void usage()
{
    std::printf("usage: web_desktop_player --port N [--name NAME] [--timeout SECONDS]\n"
                "  Plays one deal by taps in the desktop app, drawn offscreen, on the game server at\n"
                "  127.0.0.1 port N. Exits 0 once the deal has been shown to its end.\n");
}

// Frames between two taps, so the table has the server's answer to the last one, and frames a
// stage shows before anything is tapped in it.
constexpr int kTapPause = 12;
constexpr int kSettleFrames = 16;

// The cards a player may tap, leaving out those already chosen for the crib (a second tap takes
// one back).
std::vector<CardSprite*> pulsingCards(engine::TestDriver& driver)
{
    const CardLayer* table = SceneManager::getInst()->m_cardLayer;
    std::vector<CardSprite*> cards;
    for (CardSprite* card : driver.findAll<CardSprite>()) {
        const bool chosen = table != nullptr && std::find(table->getChosenCards().begin(), table->getChosenCards().end(),
                                                          card->getCardId()) != table->getChosenCards().end();
        if (card->isVisible() && card->isHighLighted() && !chosen) {
            cards.push_back(card);
        }
    }
    std::sort(cards.begin(), cards.end(), [](CardSprite* a, CardSprite* b) { return a->getPositionX() < b->getPositionX(); });
    return cards;
}

bool dealShown(const std::vector<GameStateStage>& seen)
{
    const auto crib = std::find(seen.begin(), seen.end(), STAGE_SHOW_CRIB);
    return crib != seen.end() && std::any_of(crib + 1, seen.end(), [](GameStateStage s) {
               return s == STAGE_CUT || s == STAGE_DEAL || s == STAGE_DISCARD || s >= STAGE_GAME_OVER_PENDING;
           });
}

int play(int port, const std::string& name, int timeoutSeconds)
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::TestDriver driver;
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    settings->useMemory();
    settings->setStringForKey("remoteServerHost", "127.0.0.1");
    settings->setIntegerForKey("remoteServerPort", port);
    engine::FileUtils::getInstance()->setAssetRoot(CRIB_GAME_ASSETS);
    GameConfig::reload();
    AppDelegate app;
    if (!app.applicationDidFinishLaunching()) {
        return 1;
    }
    ServerLog::setLogLevel(0);
    UserPreferences::getInstance()->setUsername(name);
    driver.step(30);
    auto menu = driver.findAll<MainMenuLayer>();
    if (menu.empty() || !driver.tapNode(menu.front()->entryButton("Play online"))) {
        std::printf("no menu to tap \"Play online\" on\n");
        return 1;
    }
    std::vector<GameStateStage> seen;
    GameStateStage stage = STAGE_IDLE;
    int stageSince = 0;
    int lastTap = -kTapPause;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    for (int frame = 1; std::chrono::steady_clock::now() < end; ++frame) {
        driver.step();
        // The server runs on the wall clock; the frames run faster than it, so the cards' moves are over soon.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        HUDLayer* hud = SceneManager::getInst()->m_hudLayer;
        if (hud == nullptr) {
            continue;
        }
        if (hud->getShownStage() != stage) {
            stage = hud->getShownStage();
            stageSince = frame;
        }
        if (frame - stageSince == kSettleFrames) {
            seen.push_back(stage);
            std::printf("stage %d\n", static_cast<int>(stage));
            std::fflush(stdout);
            if (dealShown(seen)) {
                return 0;
            }
        }
        if (frame - lastTap < kTapPause || frame - stageSince <= kSettleFrames) {
            continue;
        }
        if (hud->getOkButton()->isVisible()) {
            driver.tapNode(hud->getOkButton());
            lastTap = frame;
            continue;
        }
        if (stage != STAGE_CUT && stage != STAGE_DISCARD && stage != STAGE_PEGGING) {
            continue;
        }
        const CardLayer* table = SceneManager::getInst()->m_cardLayer;
        if (table != nullptr && table->getThrowButton() != nullptr && table->getThrowButton()->isVisible()) {
            driver.tapNode(table->getThrowButton());
            lastTap = frame;
            continue;
        }
        const std::vector<CardSprite*> cards = pulsingCards(driver);
        if (!cards.empty()) {
            driver.tapNode(stage == STAGE_CUT ? cards[cards.size() / 2] : cards.front());
            lastTap = frame;
        }
    }
    std::printf("no whole deal within %d s\n", timeoutSeconds);
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    int port = -1;
    int timeout = 240;
    std::string name = "Desk";
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--help") == 0) {
            usage();
            return 0;
        } else if (std::strcmp(argv[i], "--port") == 0 && hasValue) {
            port = UtilityFuncsCPP::stringToInt(argv[++i]);
        } else if (std::strcmp(argv[i], "--name") == 0 && hasValue) {
            name = argv[++i];
        } else if (std::strcmp(argv[i], "--timeout") == 0 && hasValue) {
            timeout = UtilityFuncsCPP::stringToInt(argv[++i]);
        } else {
            usage();
            return 2;
        }
    }
    if (port < 1 || port > 65535 || timeout < 1 || name.empty()) {
        usage();
        return 2;
    }
    const int status = play(port, name, timeout);
    SceneManager::destroyInst();
    return status;
}
