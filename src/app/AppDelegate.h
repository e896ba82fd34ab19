#pragma once

#include "display/DesignArea.h"
#include "engine/Application.h"
#include "app/LocalServer.h"

#include <memory>

class AppRecords;

// The app's life cycle: launch loads the settings, starts the app's own game server (LocalServer)
// and shows the main menu; the background stops the frames, the sound and the pings,
// and the foreground brings them back. UI thread only.
class AppDelegate : public engine::Application {
public:
    // Stored settings that give the in-process server a game port and move its admin port off the
    // configuration's (tests, scripts). Without "serverPort" it listens on no port at all; port 0
    // binds a free one, which is never stored: the table reaches its server without a port.
    static constexpr const char* kServerPortKey = "serverPort";
    static constexpr const char* kServerHttpPortKey = "serverHttpPort";
    // The area every screen is laid out on in a window wider than tall, in drawing units,
    // whatever the window's size; a window taller than wide gets a portrait area (DesignArea).
    static constexpr engine::Size kDesignSize = DesignArea::kLandscape;

    AppDelegate() = default;
    ~AppDelegate() override;
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // What the in-process server brought up at launch.
    ServerStartResult getServerStartResult() const { return m_serverStart; }
    // The area the screens are laid out on now.
    const DesignArea& getDesignArea() const { return m_area; }
    // The window's drawing surface is now `pixels` big: a window of another shape gets the area
    // for it, and what is on screen is laid out again.
    void viewResized(const engine::Size& pixels);

private:
    void startInProcessServer();
    void loadPushPlugin();

    // Chooses the area for a view of `pixels` and hands it to the director and GameConfig.
    void useDesignArea(const engine::Size& pixels);

    ServerStartResult m_serverStart;
    // Shared with the tables, which may outlive this object in the scene manager.
    std::shared_ptr<LocalServer> m_localServer = std::make_shared<LocalServer>();
    DesignArea m_area;
    // The app's own records, in its data folder; shared with the scene manager.
    std::shared_ptr<AppRecords> m_records;
};
