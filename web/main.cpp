// The app in a browser page, drawing into the page's canvas, which the page sizes to fill the
// screen. The browser runs the frame loop (see Director::mainLoop), so main() hands it over and
// the app lives as long as the page. For now the page shows the menu; the game table joins it
// once the server's lobby runs inside the page.
#include "app/AppDelegate.h"
#include "app/SceneManager.h"
#include "display/GameConfig.h"
#include "display/UserPreferences.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"

#include <emscripten.h>

int main()
{
    // The packed assets (cribbage.data) are loaded into this folder before main runs.
    engine::FileUtils::getInstance()->setAssetRoot("/assets/");
    const int wide = EM_ASM_INT({ return Math.max(1, window.innerWidth); });
    const int high = EM_ASM_INT({ return Math.max(1, window.innerHeight); });
    engine::Director* director = engine::Director::getInstance();
    if (!director->initWindow("Cribbage", engine::Size(static_cast<float>(wide), static_cast<float>(high)))) {
        return 1;
    }
    director->setAnimationInterval(1.0 / director->getDisplayRefreshRate());
    director->setDesignSize(AppDelegate::kDesignSize);
    GameConfig::reload();
    UserPreferences::getInstance();
    SceneManager::getInst()->changeScene(SCENE_MAIN_MENU);
    director->mainLoop();
    return 0;
}
