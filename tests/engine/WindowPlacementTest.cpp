#include "engine/Renderer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace engine;

namespace {

// An X server of its own on a free display, for the one thing the offscreen video driver cannot
// show: where a real window system puts the window. Empty display when Xvfb cannot be started.
class VirtualScreen {
public:
    VirtualScreen(int wide, int high)
    {
        int ready[2];
        if (pipe(ready) != 0) {
            return;
        }
        m_pid = fork();
        if (m_pid == 0) {
            close(ready[0]);
            const std::string fd = std::to_string(ready[1]);
            const std::string screen = std::to_string(wide) + "x" + std::to_string(high) + "x24";
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        // Xvfb writes its display number once it accepts clients.
        pollfd wait{ready[0], POLLIN, 0};
        std::array<char, 16> number{};
        if (m_pid > 0 && poll(&wait, 1, 20000) == 1) {
            const ssize_t got = read(ready[0], number.data(), number.size() - 1);
            if (got > 1) {
                m_display = ":" + std::string(number.data(), static_cast<size_t>(got - 1));
            }
        }
        close(ready[0]);
    }
    ~VirtualScreen()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;

    const std::string& display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

struct Placement {
    bool opened = false;
    SDL_Rect window{};
    SDL_Rect usable{};
};

// Opens the app's kind of window in a child process, with the renderer the machine would choose,
// and reports where it stands. A child, because the OpenGL drivers keep what they allocate until
// the process ends, which the leak checker of the sanitizer runs would take for leaks.
Placement openWindow(const std::string& display, int wide, int high)
{
    int report[2];
    if (pipe(report) != 0) {
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        setenv("DISPLAY", display.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
        SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
        Placement placement;
        if (Renderer* renderer = Renderer::createWindowed("placement", wide, high)) {
            SDL_Window* window = renderer->getWindow();
            SDL_PumpEvents();
            placement.opened = true;
            SDL_GetWindowPosition(window, &placement.window.x, &placement.window.y);
            SDL_GetWindowSize(window, &placement.window.w, &placement.window.h);
            SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &placement.usable);
        }
        const ssize_t sent = write(report[1], &placement, sizeof placement);
        _exit(sent == static_cast<ssize_t>(sizeof placement) ? 0 : 1);
    }
    close(report[1]);
    Placement placement;
    if (child < 0 || read(report[0], &placement, sizeof placement) != static_cast<ssize_t>(sizeof placement)) {
        placement = {};
    }
    close(report[0]);
    if (child > 0) {
        waitpid(child, nullptr, 0);
    }
    return placement;
}

}  // namespace

// Too tall, too wide, or fitting: the window opens whole on the screen, centred, with its shape.
TEST(WindowPlacement, AWindowOpensWholeAndCentredOnARealScreenWhateverRendererItGets)
{
    VirtualScreen screen(1440, 900);
    if (screen.display().empty()) {
        GTEST_SKIP() << "no Xvfb to show a real window system";
    }
    const struct {
        int wide;
        int high;
    } cases[] = {{720, 1280}, {2400, 1080}, {1280, 720}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.wide) + "x" + std::to_string(c.high));
        const Placement p = openWindow(screen.display(), c.wide, c.high);
        if (!p.opened) {
            GTEST_SKIP() << "no window on the virtual screen";
        }
        const SDL_Rect& w = p.window;
        const SDL_Rect& u = p.usable;
        EXPECT_GE(w.x, u.x);
        EXPECT_GE(w.y, u.y);
        EXPECT_LE(w.x + w.w, u.x + u.w);
        EXPECT_LE(w.y + w.h, u.y + u.h);
        EXPECT_NEAR(w.x - u.x, u.x + u.w - (w.x + w.w), 1);
        EXPECT_NEAR(w.y - u.y, u.y + u.h - (w.y + w.h), 1);
        EXPECT_NEAR(static_cast<double>(w.w) / w.h, static_cast<double>(c.wide) / c.high, 0.01);
    }
}
