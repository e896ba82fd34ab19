#pragma once

#include "engine/Geometry.h"

#include <string>
#include <vector>

namespace engine {

// The app's life-cycle hooks. The app derives from it, makes one instance and calls run().
class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The instance made last, or none.
    static Application* getInstance();

    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    // Opens a window of `frameSize` pixels unless the director already has a view, calls the
    // launch hook and runs the frame loop until the director ends. Returns the exit status.
    int run(const std::string& title, const Size& frameSize);

    // Calls the hooks of the instance, if any. The windowed loop calls them on SDL's life-cycle
    // and minimise/restore events; tests call them directly.
    static void enterBackground();
    static void enterForeground();

    // The system browser or store. With a window it opens the address through SDL; offscreen
    // (tests) it is only recorded. Every address asked for is recorded.
    static bool openURL(const std::string& url);
    static std::vector<std::string> getOpenedUrls();
    static void clearOpenedUrls();
};

}  // namespace engine
