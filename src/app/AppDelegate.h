#pragma once

#include "engine/Application.h"
#ifdef __EMSCRIPTEN__
#include "app/PageServer.h"

#include <memory>
#else
#include "server/GameServer.h"
#endif

// The app's life cycle: launch loads the settings, starts the in-process game server on
// 127.0.0.1 and shows the main menu; the background stops the frames, the sound and the pings,
// and the foreground brings them back. UI thread only.
class AppDelegate : public engine::Application {
public:
    // Stored settings that move the in-process server's ports off the configuration's (tests, a
    // second copy of the app). Port 0 binds a free port, which is then stored under the same key, so
    // the table connects to it.
    static constexpr const char* kServerPortKey = "serverPort";
    static constexpr const char* kServerHttpPortKey = "serverHttpPort";
    // The area every screen is laid out on, in drawing units, whatever the window's size.
    static constexpr engine::Size kDesignSize{1280.0f, 720.0f};

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // What the in-process server brought up at launch.
#ifndef __EMSCRIPTEN__
    ServerStartResult getServerStartResult() const { return m_serverStart; }
#endif

private:
    void startInProcessServer();
    void loadPushPlugin();

#ifdef __EMSCRIPTEN__
    // A browser page's own server: the lobby in the page, reached through the in-memory pair.
    std::unique_ptr<PageServer> m_pageServer;
#else
    ServerStartResult m_serverStart;
#endif
};
