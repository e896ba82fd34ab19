#pragma once

#include "engine/Geometry.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

union SDL_Event;

namespace engine {

class Scene;
class Node;
class Renderer;
class ActionManager;
class Scheduler;
class TouchDispatcher;
class KeyDispatcher;
class TextInputTarget;

// The one director: the running scene, the view (a window or an offscreen surface), the window and
// frame sizes, and the frame loop. Everything but runOnUiThread is UI-thread only.
//
// One frame (step): queued UI-thread tasks and pending input -> scheduled updates -> actions ->
// pre-draw hooks -> drawing, only when something drawn has changed since the last drawn frame ->
// the autorelease pool is drained.
class Director {
public:
    static Director* getInstance();

    // The view. Both return false (with a log line) when SDL cannot give one.
    // A window with SDL's accelerated renderer, `frameSize` pixels.
    bool initWindow(const std::string& title, const Size& frameSize);
    // SDL's software renderer drawing into a memory surface of `frameSize` pixels; no display needed.
    bool initOffscreen(const Size& frameSize);
    bool hasView() const;
    bool isOffscreen() const;
    Renderer* getRenderer() const;

    // Window size in drawing units and frame size in pixels. Both follow the view; setting the
    // window size alone keeps them equal, setting the frame size afterwards scales the drawing.
    // The units always fit the view whole: scaled evenly and centred, with bars of the clear
    // colour on the two sides where the view's shape differs, never cropped or stretched.
    Size getWinSize() const;
    Size getFrameSize() const;
    void setWinSize(const Size& size);
    void setFrameSize(const Size& size);
    // Lays every screen out on one area of `size` units: the window size and the frame size both
    // answer `size` whatever the view's pixels, so sizes derived from them stay the same in every
    // window, and the area is fitted whole into the view as above, also after the window is
    // resized.
    void setDesignSize(const Size& size);
    // Heard with the view's new size in pixels whenever its drawing surface changes size (the
    // player resized or turned the window), before the area is fitted to it again: the place to
    // choose another design area for the new shape. Cleared by reset().
    void setViewResizedListener(std::function<void(const Size& pixels)> listener);
    // Offscreen only: a surface of `frameSize` pixels in place of the old one, as a resized window
    // would give; the listener hears it. False without an offscreen view.
    bool resizeOffscreen(const Size& frameSize);
    // The whole window is visible: origin (0, 0), size = window size.
    Vec2 getVisibleOrigin() const;
    Size getVisibleSize() const;
    // Window point (units, origin bottom left) <-> frame pixel (origin top left).
    Vec2 convertToPixels(const Vec2& unitsPoint) const;
    Vec2 convertFromPixels(const Vec2& pixelPoint) const;

    void setDisplayStats(bool show);
    bool isDisplayStats() const;

    // Seconds between frames of the windowed loop while anything is drawn (0.05 gives 20 frames a
    // second); while nothing changes the loop sleeps until input or a queued task wakes it.
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const;
    // A stopped loop runs nothing: step() is ignored until startAnimation().
    void stopAnimation();
    void startAnimation();
    bool isAnimating() const;
    // Frames a second of the display the window is on; 60 offscreen or when the display does not
    // say.
    int getDisplayRefreshRate() const;
    // A paused director still draws but holds updates and actions.
    void pause();
    void resume();
    bool isPaused() const;
    // The mouse wheel turned `lines` over a window point: the topmost scroll view there scrolls,
    // unless a layer that swallows touches lies over it. Whether one scrolled.
    bool scrollWheelAt(const Vec2& point, float lines);
    // Actions run this many times as fast as made (1: as made); scheduled updates keep real time.
    void setActionSpeed(float speed) { m_actionSpeed = speed > 0.0f ? speed : 1.0f; }
    float getActionSpeed() const { return m_actionSpeed; }

    // The first scene; later calls replace the running scene.
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const;

    // One frame of `dt` seconds (see above). Ignored while the loop is stopped.
    void step(float dt);
    // Something drawn has changed: the next frame is drawn. Nodes call it from their setters.
    void requestRedraw();
    bool isRedrawRequested() const;
    // Frame pixels (origin top left) that the next drawn frame must draw again; nodes report what
    // they drew before they were hidden or removed.
    void addDamage(const Rect& framePixels);
    // The windowed loop: polls SDL events and steps at the animation interval until end().
    // Returns at once without a window.
    void mainLoop();
    // Asks the loop to finish; recorded for tests.
    void end();
    bool isEndRequested() const;

    // One SDL event as the windowed loop takes it. The mouse's left button and the first finger on
    // the screen are the same one touch; the mouse events SDL makes up from a finger, and further
    // fingers while one is down, are dropped, so a tap is never heard twice.
    void handleEvent(const SDL_Event& e);

    // Queues a task to run on the UI thread at the start of the next frame. Safe from any thread.
    void runOnUiThread(std::function<void()> task);

    // Frames stepped so far, of them those drawn, and the time they covered, for tests and
    // statistics.
    unsigned long getTotalFrames() const;
    unsigned long getDrawnFrames() const;
    double getTotalTime() const;

    ActionManager* getActionManager() const;
    Scheduler* getScheduler() const;
    TouchDispatcher* getTouchDispatcher() const;
    KeyDispatcher* getKeyDispatcher() const;

    // The edit box that takes typed text, or none.
    TextInputTarget* getTextInputTarget() const;
    void setTextInputTarget(TextInputTarget* target);

    // Runs the pre-draw hooks and draws the running scene into the view's back buffer, changed or
    // not (step() does this when something changed).
    void drawScene();
    // The last drawn frame as PNG. False (with a log line) when there is no view or it fails.
    bool saveScreenshot(const std::string& path);
    // One pixel of the last drawn frame at a frame pixel (origin top left); (0,0,0,0) outside.
    Color4B readPixel(int px, int py) const;

    // Drops the running scene, every pending task, input state and cached texture, and closes the
    // view; the director is as at start. Tests call it between cases.
    void reset();

    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

private:
    Director();
    ~Director();
    void runQueuedTasks();
    // Turns pending SDL events into touches, keys, text and lifecycle calls.
    void pollEvents();
    // A mouse position (window points, origin top left) in drawing units.
    Vec2 convertFromWindowPoint(int x, int y) const;
    // A finger position (0 to 1 across and down the window) in drawing units.
    Vec2 convertFromFingerPoint(float x, float y) const;
    // The touch that is down ends as cancelled: the window lost the input (background, focus
    // lost), so its finger or button may never be heard coming up.
    void cancelTouch();


    void applyUnitScale();
    // The window's drawing surface changed size.
    void viewResized();
    void runDrawHooks();
    void render();
    // The windowed loop's wait: until the next frame is due while anything moves, else until input
    // or a queued task.
    void waitForNextFrame(double secondsLeft);

    std::unique_ptr<Renderer> m_renderer;
    std::unique_ptr<ActionManager> m_actionManager;
    std::unique_ptr<Scheduler> m_scheduler;
    std::unique_ptr<TouchDispatcher> m_touchDispatcher;
    std::unique_ptr<KeyDispatcher> m_keyDispatcher;
    Scene* m_runningScene = nullptr;
    TextInputTarget* m_textInputTarget = nullptr;
    Size m_winSize{1280.0f, 720.0f};
    Size m_frameSize{1280.0f, 720.0f};
    bool m_winSizeSet = false;
    bool m_frameSizeSet = false;
    bool m_displayStats = false;
    double m_animationInterval = 1.0 / 60.0;
    bool m_animating = true;
    bool m_paused = false;
    float m_actionSpeed = 1.0f;
    bool m_endRequested = false;
    bool m_inStep = false;
    unsigned long m_totalFrames = 0;
    unsigned long m_drawnFrames = 0;
    // Set by every change to what is drawn, cleared by drawing.
    bool m_redrawRequested = true;
    // The next frame is drawn whole (a new view, size or scene); else only its damage.
    bool m_fullRedraw = true;
    bool m_damaged = false;
    Rect m_damage;
    double m_totalTime = 0.0;
    std::function<void(const Size&)> m_viewResizedListener;
    // The finger that is the touch, while one is down; the mouse's left button, while it is.
    std::optional<long long> m_finger;
    bool m_mouseDown = false;
    // Where the touch that is down was last heard.
    Vec2 m_touchPoint;
    // When (SDL's milliseconds) the last finger came up: a browser sends a mouse click of its own
    // after a tap, which must not be heard as a second one.
    std::optional<unsigned> m_fingerUpAt;
    std::mutex m_taskMutex;
    std::vector<std::function<void()>> m_tasks;
};

}  // namespace engine
