/*
 * Starts the app on the director and passes life-cycle events to it. run() makes sure a view
 * exists, calls the launch hook, then hands control to the director's main loop until that ends.
 * The static calls reach the app through one file-level pointer, set on construction.
 */
#include "engine/Application.h"

#include "engine/Director.h"
#include "engine/Log.h"

#include <SDL.h>

namespace engine {

namespace {
Application* g_instance = nullptr;

std::vector<std::string>& openedUrls()
{
    static std::vector<std::string> urls;
    return urls;
}
}  // namespace

Application::Application()
{
    g_instance = this;
}

Application::~Application()
{
    // A later instance may have taken the slot, so an older one must not empty it.
    if (g_instance == this) {
        g_instance = nullptr;
    }
}

Application* Application::getInstance()
{
    return g_instance;
}

int Application::run(const std::string& title, const Size& frameSize)
{
    Director* director = Director::getInstance();
    // With an offscreen view set up beforehand no window opens; mainLoop() then returns at once
    // and the status is 0.
    if (!director->hasView() && !director->initWindow(title, frameSize)) {
        return 1;
    }
    if (!applicationDidFinishLaunching()) {
        return 1;
    }
    director->mainLoop();
    return 0;
}

void Application::enterBackground()
{
    if (g_instance != nullptr) {
        g_instance->applicationDidEnterBackground();
    }
}

void Application::enterForeground()
{
    if (g_instance != nullptr) {
        g_instance->applicationWillEnterForeground();
    }
}

bool Application::openURL(const std::string& url)
{
    openedUrls().push_back(url);
    Director* director = Director::getInstance();
    if (!director->hasView() || director->isOffscreen()) {
        return true;
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        log("engine: cannot open %s: %s", url.c_str(), SDL_GetError());
        return false;
    }
    return true;
}

std::vector<std::string> Application::getOpenedUrls()
{
    return openedUrls();
}

void Application::clearOpenedUrls()
{
    openedUrls().clear();
}

}  // namespace engine
