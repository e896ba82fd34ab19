// The app in a browser page, drawing into the page's canvas, which the page sizes to fill the
// screen. The browser runs the frame loop (see Director::mainLoop), so run() hands it over and
// the app lives as long as the page.
#include "app/AppDelegate.h"
#include "engine/FileUtils.h"

#include <emscripten.h>

int main()
{
    // The packed assets (cribbage.data) are loaded into this folder before main runs.
    engine::FileUtils::getInstance()->setAssetRoot("/assets/");
    static AppDelegate app;
    const int wide = EM_ASM_INT({ return Math.max(1, window.innerWidth); });
    const int high = EM_ASM_INT({ return Math.max(1, window.innerHeight); });
    return app.run("Cribbage", engine::Size(static_cast<float>(wide), static_cast<float>(high)));
}
