/*
 * Shows the demo scene in a window, or draws one frame of it into memory and saves that as an
 * image. The arguments are read first and choose the path. In a window the application object sets
 * up the director and runs the scene until it ends; offscreen, main drives the director itself.
 * Either way the director is reset last, and a failed capture gives a nonzero exit status.
 */
#include "DemoScene.h"

#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Scene.h"
#include "util/Version.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

void usage()
{
    std::printf(
        "usage: enginedemo [--offscreen --screenshot FILE]\n"
        "       enginedemo --help | --version\n"
        "  Shows the engine's test scene in a 1280 x 720 window (close it or press Escape to quit).\n"
        "  --offscreen        draw with the software renderer into memory, no display needed\n"
        "  --screenshot FILE  with --offscreen: draw one frame and save it as a PNG\n");
}

// Escape (the back key) ends the demo.
class BackToQuit : public engine::Layer {
public:
    static BackToQuit* create()
    {
        auto* layer = new BackToQuit();
        layer->init();
        // Without this the layer would not be sent key events, and onKeyReleased would not run.
        layer->setKeyboardEnabled(true);
        layer->autorelease();
        return layer;
    }
    void onKeyReleased(int keyCode, engine::Event*) override
    {
        if (keyCode == engine::KEY_BACK) {
            engine::Director::getInstance()->end();
        }
    }
};

class DemoApp : public engine::Application {
public:
    bool applicationDidFinishLaunching() override
    {
        engine::Director* director = engine::Director::getInstance();
        director->setDisplayStats(false);
        // Seconds per frame: 0.05 gives 20 frames a second.
        director->setAnimationInterval(0.05);
        engine::Scene* scene = makeDemoScene(true);
        scene->addChild(BackToQuit::create());
        director->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override { engine::Director::getInstance()->stopAnimation(); }
    void applicationWillEnterForeground() override { engine::Director::getInstance()->startAnimation(); }
};

}  // namespace

int main(int argc, char** argv)
{
    bool offscreen = false;
    std::string screenshot;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            usage();
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("enginedemo %s\n", kCribVersion);
            return 0;
        }
        if (std::strcmp(argv[i], "--offscreen") == 0) {
            offscreen = true;
        } else if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
            screenshot = argv[++i];
        } else {
            usage();
            return 2;
        }
    }
    engine::Director* director = engine::Director::getInstance();
    if (offscreen) {
        // Offscreen drawing has no other output than the file, so a missing path is a usage error
        // with status 2.
        if (screenshot.empty()) {
            usage();
            return 2;
        }
        if (!director->initOffscreen(engine::Size(1280, 720))) {
            return 1;
        }
        // The scene is built after initOffscreen, because its textures need a renderer, and
        // without animation, so that time does not change the picture.
        director->runWithScene(makeDemoScene(false));
        director->step(0.05f);
        // Kept in ok because the frame has to be saved before reset tears the director down.
        bool ok = director->saveScreenshot(screenshot);
        director->reset();
        return ok ? 0 : 1;
    }
    DemoApp app;
    int status = app.run("Engine demo", engine::Size(1280, 720));
    director->reset();
    return status;
}
