/*
 * Drives the program frame by frame: mainLoop() turns SDL events into touches, keys and text, then
 * step() runs queued tasks, timers and actions, visits the running scene and draws if something
 * asked for it. Drawing is on demand: requestRedraw() sets a flag, addDamage() collects the
 * changed pixels, and render() consumes both. Scene units are mapped to pixels through the
 * renderer, so a new view or window size has to pass through applyUnitScale(). Other threads may
 * hand in work through runOnUiThread(), whose queue has its own mutex; the rest of the state is
 * used without a lock and belongs to the thread that steps.
 */
#include "engine/Director.h"

#include "engine/ActionManager.h"
#include "engine/Application.h"
#include "engine/AutoreleasePool.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/ScrollView.h"
#include "engine/TextInputTarget.h"
#include "engine/Texture2D.h"
#include "engine/Touch.h"
#include "engine/TouchDispatcher.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>

namespace engine {

namespace {

// How long after a finger comes up a mouse click is taken for the browser's echo of the tap.
constexpr unsigned kTapEchoMilliseconds = 800;

}  // namespace

Director* Director::getInstance()
{
    // Built on the first call and destroyed at program exit, which is when the destructor below
    // runs.
    static Director instance;
    return &instance;
}

Director::Director()
    : m_actionManager(std::make_unique<ActionManager>()),
      m_scheduler(std::make_unique<Scheduler>()),
      m_touchDispatcher(std::make_unique<TouchDispatcher>()),
      m_keyDispatcher(std::make_unique<KeyDispatcher>())
{
}

Director::~Director()
{
    // Nodes reach back into the action manager and scheduler as they go, so they go first.
    if (m_runningScene != nullptr) {
        // The managers are members, so they are destroyed only after this body has finished and
        // still exist while the nodes go.
        m_runningScene->release();
        m_runningScene = nullptr;
    }
    m_touchDispatcher->reset();
}

bool Director::initWindow(const std::string& title, const Size& frameSize)
{
    // The old renderer goes before the new one is made. Without this line the new one would be
    // created first and the two would exist side by side for a moment.
    m_renderer.reset();
    // A finger is heard as a finger: the mouse never makes one up, so nothing is heard twice.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    m_renderer.reset(Renderer::createWindowed(title, static_cast<int>(frameSize.width),
                                              static_cast<int>(frameSize.height)));
    // Until setWinSize() has been called the scene's size follows the view, one unit to a pixel of
    // the asked frame; afterwards the chosen size stays and is scaled to fit.
    if (!m_winSizeSet) {
        m_winSize = frameSize;
    }
    applyUnitScale();
    requestRedraw();
    if (m_renderer != nullptr) {
        // No keyboard until a text box is being edited: on a phone it would cover the table.
        SDL_StopTextInput();
    }
    return m_renderer != nullptr;
}

bool Director::initOffscreen(const Size& frameSize)
{
    m_renderer.reset();
    m_renderer.reset(Renderer::createOffscreen(static_cast<int>(frameSize.width), static_cast<int>(frameSize.height)));
    if (!m_winSizeSet) {
        m_winSize = frameSize;
    }
    applyUnitScale();
    requestRedraw();
    return m_renderer != nullptr;
}

bool Director::hasView() const
{
    return m_renderer != nullptr;
}

bool Director::isOffscreen() const
{
    return m_renderer == nullptr || m_renderer->isOffscreen();
}

Renderer* Director::getRenderer() const
{
    return m_renderer.get();
}

// Fits the scene's units into the view with one scale for both directions and centres what is left
// over. With a scene of 1280 by 720 on 1920 by 1200 pixels and a scale of 1.5, the height used is
// 1080, so the origin is (0, 60) and bars of 60 pixels remain above and below.
void Director::applyUnitScale()
{
    // A size set before there is a view is only stored; initWindow() and initOffscreen() call this
    // again once the renderer exists.
    if (m_renderer == nullptr || m_winSize.width <= 0.0f || m_winSize.height <= 0.0f) {
        return;
    }
    const auto pixelsWide = static_cast<float>(m_renderer->getPixelsWide());
    const auto pixelsHigh = static_cast<float>(m_renderer->getPixelsHigh());
    const float scale = m_winSize.scaleToFit(Size(pixelsWide, pixelsHigh));
    const Vec2 origin((pixelsWide - m_winSize.width * scale) / 2.0f, (pixelsHigh - m_winSize.height * scale) / 2.0f);
    m_renderer->setUnitMapping(scale, origin, m_winSize);
    // The mapping moves everything on screen, so damage measured under the old one says nothing
    // about what has to be redrawn.
    m_fullRedraw = true;
    requestRedraw();
}

void Director::viewResized()
{
    if (m_renderer == nullptr) {
        return;
    }
    // The order matters: the output size is read anew first so that the listener gets the new
    // pixels, and the mapping is computed last so that a setWinSize() made by the listener is
    // taken into account.
    m_renderer->refreshOutputSize();
    if (m_viewResizedListener) {
        m_viewResizedListener(Size(static_cast<float>(m_renderer->getPixelsWide()),
                                   static_cast<float>(m_renderer->getPixelsHigh())));
    }
    applyUnitScale();
}

void Director::setViewResizedListener(std::function<void(const Size& pixels)> listener)
{
    m_viewResizedListener = std::move(listener);
}

bool Director::resizeOffscreen(const Size& frameSize)
{
    // Works only on an existing offscreen view. The old one is given up before the new one is
    // made, so when creation fails there is no view at all afterwards.
    if (m_renderer == nullptr || !m_renderer->isOffscreen()) {
        return false;
    }
    m_renderer.reset();
    m_renderer.reset(Renderer::createOffscreen(static_cast<int>(frameSize.width), static_cast<int>(frameSize.height)));
    if (m_renderer == nullptr) {
        return false;
    }
    if (!m_winSizeSet) {
        m_winSize = frameSize;
    }
    viewResized();
    m_fullRedraw = true;
    requestRedraw();
    return true;
}

Size Director::getWinSize() const
{
    return m_winSize;
}

Size Director::getFrameSize() const
{
    // A size given by setFrameSize() wins over the real pixels of the view, and the scene's size
    // serves when there is neither.
    if (m_frameSizeSet) {
        return m_frameSize;
    }
    if (m_renderer != nullptr) {
        return Size(static_cast<float>(m_renderer->getPixelsWide()), static_cast<float>(m_renderer->getPixelsHigh()));
    }
    return m_winSize;
}

void Director::setWinSize(const Size& size)
{
    m_winSize = size;
    // From here on new views no longer overwrite the size; only reset() lifts that.
    m_winSizeSet = true;
    applyUnitScale();
}

void Director::setFrameSize(const Size& size)
{
    m_frameSize = size;
    m_frameSizeSet = true;
}

void Director::setDesignSize(const Size& size)
{
    setWinSize(size);
    setFrameSize(size);
}

Vec2 Director::getVisibleOrigin() const
{
    return Vec2::ZERO;
}

Size Director::getVisibleSize() const
{
    return m_winSize;
}

Vec2 Director::convertToPixels(const Vec2& unitsPoint) const
{
    if (m_renderer != nullptr) {
        return m_renderer->unitsToPixels(unitsPoint);
    }
    // Without a view the scene is stretched over the frame, each direction by its own factor, and
    // y is turned over because units count upwards and pixels downwards. With 1280 by 720 units on
    // a 640 by 360 frame, (320, 180) becomes (160, 270).
    Size frame = getFrameSize();
    return {unitsPoint.x * frame.width / m_winSize.width,
            (m_winSize.height - unitsPoint.y) * frame.height / m_winSize.height};
}

Vec2 Director::convertFromPixels(const Vec2& pixelPoint) const
{
    if (m_renderer != nullptr) {
        return m_renderer->pixelsToUnits(pixelPoint);
    }
    // The inverse of convertToPixels(): in the same setting, pixel (160, 270) gives (320, 180)
    // again.
    Size frame = getFrameSize();
    return {pixelPoint.x * m_winSize.width / frame.width,
            m_winSize.height - pixelPoint.y * m_winSize.height / frame.height};
}

void Director::setDisplayStats(bool show)
{
    m_displayStats = show;
}

bool Director::isDisplayStats() const
{
    return m_displayStats;
}

void Director::setAnimationInterval(double seconds)
{
    // Zero and negative intervals are ignored and the former value stays.
    if (seconds > 0.0) {
        m_animationInterval = seconds;
    }
}

double Director::getAnimationInterval() const
{
    return m_animationInterval;
}

void Director::stopAnimation()
{
    m_animating = false;
}

void Director::startAnimation()
{
    m_animating = true;
}

bool Director::isAnimating() const
{
    return m_animating;
}

int Director::getDisplayRefreshRate() const
{
    constexpr int kDefaultRate = 60;
    if (m_renderer == nullptr || m_renderer->getWindow() == nullptr) {
        return kDefaultRate;
    }
    SDL_DisplayMode mode;
    // SDL reports a rate of 0 when the display does not tell it, so that counts as unknown just
    // like a failed call.
    if (SDL_GetWindowDisplayMode(m_renderer->getWindow(), &mode) != 0 || mode.refresh_rate <= 0) {
        return kDefaultRate;
    }
    return mode.refresh_rate;
}

void Director::pause()
{
    m_paused = true;
}

void Director::resume()
{
    m_paused = false;
}

bool Director::isPaused() const
{
    return m_paused;
}

void Director::runWithScene(Scene* scene)
{
    replaceScene(scene);
}

void Director::replaceScene(Scene* scene)
{
    // Passing the running scene again does nothing: it is neither left nor entered a second time.
    if (scene == nullptr || scene == m_runningScene) {
        return;
    }
    // Retained before the old scene is released, since the old scene might hold the last reference
    // to the new one.
    scene->retain();
    Scene* old = m_runningScene;
    // Set before the old scene is told to leave, so code running in its onExit() already finds the
    // new scene through getRunningScene().
    m_runningScene = scene;
    if (old != nullptr) {
        old->onExit();
        old->cleanup();
        old->release();
    }
    // Done between the old scene's exit and the new one's entry, so that the reset cannot sweep
    // away what the new scene registers in onEnter().
    m_touchDispatcher->reset();
    scene->onEnter();
    m_fullRedraw = true;
    requestRedraw();
}

Scene* Director::getRunningScene() const
{
    return m_runningScene;
}

// One frame. The parts run in a fixed order: tasks, timers, actions, the draw hooks, drawing, and
// last the release of autoreleased objects, which therefore live through the whole frame in which
// they were handed over.
void Director::step(float dt)
{
    // A task or handler that calls step() itself gets nothing: a nested frame would run timers and
    // clear the autorelease pool under the feet of the outer one.
    if (!m_animating || m_inStep) {
        return;
    }
    m_inStep = true;
    m_actionManager->setFrameInProgress(true);
    m_scheduler->setFrameInProgress(true);
    // Queued tasks run even while paused; the pause holds back only timers and actions.
    runQueuedTasks();
    if (!m_paused) {
        m_scheduler->update(dt);
        // The action speed stretches actions alone; timers and the total time go on with the plain
        // dt.
        m_actionManager->update(dt * m_actionSpeed);
    }
    // Comes before the redraw flag is read, so a node that asks for a redraw during its visit is
    // drawn in this same frame.
    runDrawHooks();
    if (m_redrawRequested) {
        render();
    }
    AutoreleasePool::getInstance()->clear();
    m_actionManager->setFrameInProgress(false);
    m_scheduler->setFrameInProgress(false);
    ++m_totalFrames;
    m_totalTime += dt;
    m_inStep = false;
}

void Director::requestRedraw()
{
    m_redrawRequested = true;
}

void Director::addDamage(const Rect& framePixels)
{
    if (framePixels.size.width <= 0.0f || framePixels.size.height <= 0.0f) {
        return;
    }
    // The flag, not the rectangle's size, says whether there is damage, so a stale rectangle from
    // an earlier frame is overwritten and never joined in.
    if (!m_damaged) {
        m_damage = framePixels;
        m_damaged = true;
        return;
    }
    // Damage is kept as one rectangle around all of it. A 20 by 20 area at (10, 10) and a 10 by 10
    // area at (50, 40) give 50 by 40 at (10, 10), including the untouched pixels between them.
    const float minX = std::min(m_damage.getMinX(), framePixels.getMinX());
    const float minY = std::min(m_damage.getMinY(), framePixels.getMinY());
    const float maxX = std::max(m_damage.getMaxX(), framePixels.getMaxX());
    const float maxY = std::max(m_damage.getMaxY(), framePixels.getMaxY());
    m_damage = Rect(minX, minY, maxX - minX, maxY - minY);
}

bool Director::isRedrawRequested() const
{
    return m_redrawRequested;
}

// Draws the whole frame at once, whether or not a redraw was asked for or the animation is
// stopped. No time passes and the autorelease pool is not cleared.
void Director::drawScene()
{
    runDrawHooks();
    m_fullRedraw = true;
    render();
}

void Director::runDrawHooks()
{
    if (m_runningScene != nullptr) {
        // Holds the scene through its own visit, in case a hook replaces it and the director's
        // reference is given up. The null renderer makes this a visit without drawing.
        RefPtr<Scene> keep(m_runningScene);
        keep->visit(nullptr, DrawState());
    }
}

void Director::render()
{
    // Cleared before the scene is visited, so a request made during the visit stays for the next
    // step.
    m_redrawRequested = false;
    if (m_renderer == nullptr) {
        return;
    }
    // What changed is found by measuring the scene first; only those pixels are drawn again.
    m_renderer->setMeasuring(true);
    if (m_runningScene != nullptr) {
        m_runningScene->visit(m_renderer.get(), DrawState());
    }
    m_renderer->setMeasuring(false);
    // A renderer that does not keep its last frame has nothing valid outside the damage, so
    // everything must be drawn.
    const bool whole = m_fullRedraw || !m_renderer->keepsFrame();
    // Nothing visible changed, so the frame on screen stands. The count of drawn frames stays as
    // well, from which the browser loop tells that the scene is still.
    if (!whole && !m_damaged) {
        return;
    }
    const Size frame(static_cast<float>(m_renderer->getPixelsWide()), static_cast<float>(m_renderer->getPixelsHigh()));
    Rect damage;
    if (!whole) {
        // A pixel more on every side, for the edges that filtering smears.
        const float minX = std::max(0.0f, std::floor(m_damage.getMinX()) - 1.0f);
        const float minY = std::max(0.0f, std::floor(m_damage.getMinY()) - 1.0f);
        const float maxX = std::min(frame.width, std::ceil(m_damage.getMaxX()) + 1.0f);
        const float maxY = std::min(frame.height, std::ceil(m_damage.getMaxY()) + 1.0f);
        // Damage from x 10.4 to 20.2 becomes 9 to 22, so 13 pixels wide. Damage wholly outside the
        // frame would come out negative, from 149 to 100 on a frame 100 wide for instance; it is
        // clamped to 0 and skipped below.
        damage = Rect(minX, minY, std::max(0.0f, maxX - minX), std::max(0.0f, maxY - minY));
    }
    // Taken back before the drawing visit, so damage reported during that visit counts for the
    // next frame. Damage outside the frame is used up here too.
    m_fullRedraw = false;
    m_damaged = false;
    if (!whole && (damage.size.width <= 0.0f || damage.size.height <= 0.0f)) {
        return;
    }
    m_renderer->beginFrame(Color4B(0, 0, 0, 255), whole ? nullptr : &damage);
    if (m_runningScene != nullptr) {
        m_runningScene->visit(m_renderer.get(), DrawState());
    }
    m_renderer->endFrame();
    ++m_drawnFrames;
}

Vec2 Director::convertFromWindowPoint(int x, int y) const
{
    // Two steps, because window coordinates and pixels differ on high-density displays: first to
    // pixels, then to units.
    Vec2 point(static_cast<float>(x), static_cast<float>(y));
    return convertFromPixels(m_renderer != nullptr ? m_renderer->windowPointToPixel(point) : point);
}

Vec2 Director::convertFromFingerPoint(float x, float y) const
{
    int wide = 0;
    int high = 0;
    // SDL gives finger positions as fractions of the window, so they are multiplied by its size
    // first: 0.5 in a window 800 wide is 400. Offscreen there is no window and the pixel size
    // takes its place.
    if (m_renderer != nullptr && m_renderer->getWindow() != nullptr) {
        SDL_GetWindowSize(m_renderer->getWindow(), &wide, &high);
    } else if (m_renderer != nullptr) {
        wide = m_renderer->getPixelsWide();
        high = m_renderer->getPixelsHigh();
    }
    const Vec2 point(x * static_cast<float>(wide), y * static_cast<float>(high));
    return convertFromPixels(m_renderer != nullptr ? m_renderer->windowPointToPixel(point) : point);
}

void Director::cancelTouch()
{
    if (!m_finger && !m_mouseDown) {
        return;
    }
    // The touch is forgotten before the dispatcher hears of it, so a handler that calls
    // cancelTouch() again returns at once. The last known point is sent, since no event brings a
    // new one.
    m_finger.reset();
    m_mouseDown = false;
    m_touchDispatcher->touchCancelled(0, m_touchPoint);
}

namespace {

// The last node drawn at `point` that takes the wheel: a scroll view showing the point, or a modal
// layer (a popup's shade), which keeps the wheel from what lies below it.
void findWheelTarget(Node* node, const Vec2& point, Node*& found)
{
    // An invisible node hides its whole subtree from the wheel.
    if (node == nullptr || !node->isVisible()) {
        return;
    }
    auto* scroll = dynamic_cast<ScrollView*>(node);
    if (scroll != nullptr && scroll->isInView(point)) {
        found = scroll;
    } else if (auto* layer = dynamic_cast<Layer*>(node); layer != nullptr && layer->isModal()) {
        found = layer;
    }
    // Children come after their parent and in draw order, and each hit replaces the one before. So
    // a list inside a scroll view wins over the outer one, and a modal layer drawn later wins over
    // both.
    for (Node* child : node->getChildrenInDrawOrder()) {
        findWheelTarget(child, point, found);
    }
}

}  // namespace

bool Director::scrollWheelAt(const Vec2& point, float lines)
{
    Node* found = nullptr;
    findWheelTarget(getRunningScene(), point, found);
    // When a modal layer was found the cast gives null, and the wheel moves nothing below it.
    auto* scroll = dynamic_cast<ScrollView*>(found);
    if (scroll == nullptr) {
        return false;
    }
    scroll->scrollByWheel(lines);
    return true;
}

void Director::pollEvents()
{
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        handleEvent(e);
    }
}

void Director::handleEvent(const SDL_Event& e)
{
    // The one touch: the mouse's left button or the first finger down. Mouse events SDL makes up
    // from a finger carry SDL_TOUCH_MOUSEID and are the finger's own again.
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
        // A click is taken only when no touch is going on and it is not the echo of a tap. After a
        // finger came up at 1000 ms, a click at 1500 is dropped and one at 1900 starts a touch.
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID && !m_finger && !m_mouseDown &&
            !(m_fingerUpAt && e.button.timestamp - *m_fingerUpAt < kTapEchoMilliseconds)) {
            m_mouseDown = true;
            m_touchPoint = convertFromWindowPoint(e.button.x, e.button.y);
            m_touchDispatcher->touchBegan(0, m_touchPoint);
        }
        break;
    case SDL_MOUSEMOTION:
        if (m_mouseDown && e.motion.which != SDL_TOUCH_MOUSEID && (e.motion.state & SDL_BUTTON_LMASK) != 0) {
            m_touchPoint = convertFromWindowPoint(e.motion.x, e.motion.y);
            m_touchDispatcher->touchMoved(0, m_touchPoint);
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (m_mouseDown && e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
            // Cleared before the dispatch, so a cancelTouch() made by a handler does not cancel a
            // touch that is just ending.
            m_mouseDown = false;
            m_touchDispatcher->touchEnded(0, convertFromWindowPoint(e.button.x, e.button.y));
        }
        break;
    case SDL_FINGERDOWN:
        // Further fingers are ignored while one is down, and the mouse counts too. The dispatcher
        // therefore knows a single touch, with id 0.
        if (!m_finger && !m_mouseDown) {
            m_finger = static_cast<long long>(e.tfinger.fingerId);
            m_touchPoint = convertFromFingerPoint(e.tfinger.x, e.tfinger.y);
            m_touchDispatcher->touchBegan(0, m_touchPoint);
        }
        break;
    case SDL_FINGERMOTION:
        // With no finger down the optional is empty and equals no id, so motion of ignored fingers
        // falls through.
        if (m_finger == static_cast<long long>(e.tfinger.fingerId)) {
            m_touchPoint = convertFromFingerPoint(e.tfinger.x, e.tfinger.y);
            m_touchDispatcher->touchMoved(0, m_touchPoint);
        }
        break;
    case SDL_FINGERUP:
        if (m_finger == static_cast<long long>(e.tfinger.fingerId)) {
            m_finger.reset();
            // Remembered for the echo test on mouse clicks above.
            m_fingerUpAt = e.tfinger.timestamp;
            m_touchDispatcher->touchEnded(0, convertFromFingerPoint(e.tfinger.x, e.tfinger.y));
        }
        break;
    case SDL_MOUSEWHEEL: {
        int x = 0;
        int y = 0;
        SDL_GetMouseState(&x, &y);
        // Smooth wheels and touchpads report fractions of a line in preciseY; the whole number
        // serves when that is 0. A flipped direction means the system has turned the sign around,
        // and it is turned back here.
        const float lines = e.wheel.preciseY != 0.0f ? e.wheel.preciseY : static_cast<float>(e.wheel.y);
        scrollWheelAt(convertFromWindowPoint(x, y), e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -lines : lines);
        break;
    }
    case SDL_QUIT:
        // Only sets a flag; the events still waiting are handled before the loop stops.
        end();
        break;
    case SDL_KEYDOWN:
        // Only the editing keys are handled here. Characters arrive as SDL_TEXTINPUT, with layout
        // and input method already applied.
        if (m_textInputTarget != nullptr) {
            SDL_Keycode key = e.key.keysym.sym;
            if (key == SDLK_BACKSPACE) {
                m_textInputTarget->deleteBackward();
            } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
                m_textInputTarget->insertReturn();
            }
        }
        break;
    case SDL_KEYUP:
        // Escape stands in for the Android back button.
        if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) {
            m_keyDispatcher->keyReleased(KEY_BACK);
        }
        break;
    case SDL_TEXTINPUT:
        if (m_textInputTarget != nullptr) {
            m_textInputTarget->insertText(e.text.text);
        }
        break;
    case SDL_APP_DIDENTERBACKGROUND:
        // The finger's release may never arrive while the program is in the background, and a
        // touch left open would block later ones.
        cancelTouch();
        Application::enterBackground();
        break;
    case SDL_APP_WILLENTERFOREGROUND:
        Application::enterForeground();
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            cancelTouch();
        } else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
            cancelTouch();
            Application::enterBackground();
        } else if (e.window.event == SDL_WINDOWEVENT_RESTORED) {
            Application::enterForeground();
            // The window's contents may have been lost meanwhile, so the damage alone would not
            // do.
            m_fullRedraw = true;
            requestRedraw();
        } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            viewResized();
        } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
            m_fullRedraw = true;
            requestRedraw();
        }
        break;
    default:
        break;
    }
}

#ifdef __EMSCRIPTEN__
namespace {
// While nothing moves, the page's loop ticks only this often (milliseconds), for the network and
// the game's clocks, instead of at every display frame; input brings the display's rate back.
constexpr int kStillTickMs = 250;
bool g_still = false;

void setStill(bool still)
{
    // The loop's timing is touched only on a change, although this is called after each frame.
    if (still == g_still) {
        return;
    }
    g_still = still;
    if (still) {
        emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, kStillTickMs);
    } else {
        emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
    }
}
}  // namespace

// The page calls it on every input event (glue.js): the frame that takes the input up comes at
// the next display frame, not at the next still tick.
extern "C" EMSCRIPTEN_KEEPALIVE void crib_wake()
{
    if (g_still) {
        setStill(false);
        // Drops the pending still tick and schedules the next frame at once.
        emscripten_resume_main_loop();
    }
}
#endif

void Director::mainLoop()
{
    // An offscreen view has no loop of its own; whoever uses it calls step().
    if (m_renderer == nullptr || m_renderer->isOffscreen()) {
        return;
    }
#ifdef __EMSCRIPTEN__
    // In a browser page the browser owns the loop: it calls once per display frame and leaves the
    // processor alone in between. The call does not return; the page lives on after main().
    emscripten_set_main_loop_arg(
        [](void* self) {
            // The callback is a plain C function pointer and can capture nothing, so the director
            // comes in through the argument.
            auto* director = static_cast<Director*>(self);
            director->pollEvents();
            if (director->m_endRequested) {
                emscripten_cancel_main_loop();
                return;
            }
            const unsigned long drawn = director->m_drawnFrames;
            director->step(static_cast<float>(director->m_animationInterval));
            bool tasksWaiting = false;
            {
                // Other threads may be adding tasks, so even the look at the queue needs the lock;
                // it is let go before the timing changes.
                std::lock_guard<std::mutex> lock(director->m_taskMutex);
                tasksWaiting = !director->m_tasks.empty();
            }
            // Slows down only when the frame drew nothing and nothing is pending: no redraw, task,
            // action or scheduled update. One running action is enough to keep the display's rate.
            setStill(director->m_drawnFrames == drawn && !director->m_redrawRequested && !tasksWaiting &&
                     director->m_actionManager->getNumberOfRunningActions() == 0 &&
                     !director->m_scheduler->hasUpdates());
        },
        this, 0, 1);
#endif
    using clock = std::chrono::steady_clock;
    const auto interval =
        std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(m_animationInterval));
    auto next = clock::now();
    while (!m_endRequested) {
        pollEvents();
        // Checked again after the events, so that no further frame runs once quitting was asked
        // for.
        if (m_endRequested) {
            break;
        }
        step(static_cast<float>(m_animationInterval));
        // Deadlines are counted from the previous deadline, not from now, so small waiting errors
        // do not add up. With an interval of 16.7 ms and 5 ms of work, about 11.7 ms are left to
        // wait.
        next += interval;
        auto now = clock::now();
        if (next > now) {
            waitForNextFrame(std::chrono::duration<double>(next - now).count());
        } else {
            // After a late frame the count starts over from now; otherwise a long stall would be
            // followed by a burst of frames without a wait.
            next = now;
        }
    }
}

void Director::waitForNextFrame(double secondsLeft)
{
    // Input ends the wait at once; the frame after it takes the input up.
    const int milliseconds = static_cast<int>(std::ceil(secondsLeft * 1000.0));
    // With a null event SDL leaves the input in the queue, where the next pollEvents() finds it.
    // Rounded up, 0.0117 seconds become 12 ms, and at least 1 ms is waited.
    SDL_WaitEventTimeout(nullptr, std::max(1, milliseconds));
}

void Director::end()
{
    m_endRequested = true;
}

bool Director::isEndRequested() const
{
    return m_endRequested;
}

// May be called from any thread; the task runs at the start of a coming step(), on the thread that
// steps.
void Director::runOnUiThread(std::function<void()> task)
{
    std::lock_guard<std::mutex> lock(m_taskMutex);
    m_tasks.push_back(std::move(task));
}

void Director::runQueuedTasks()
{
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard<std::mutex> lock(m_taskMutex);
        // Taken out in one go so that no task runs under the lock. A task may thus queue another
        // without a deadlock, and that one waits for the next step.
        tasks.swap(m_tasks);
    }
    for (auto& task : tasks) {
        task();
    }
}

unsigned long Director::getTotalFrames() const
{
    return m_totalFrames;
}

unsigned long Director::getDrawnFrames() const
{
    return m_drawnFrames;
}

double Director::getTotalTime() const
{
    return m_totalTime;
}

ActionManager* Director::getActionManager() const
{
    return m_actionManager.get();
}

Scheduler* Director::getScheduler() const
{
    return m_scheduler.get();
}

TouchDispatcher* Director::getTouchDispatcher() const
{
    return m_touchDispatcher.get();
}

KeyDispatcher* Director::getKeyDispatcher() const
{
    return m_keyDispatcher.get();
}

TextInputTarget* Director::getTextInputTarget() const
{
    return m_textInputTarget;
}

void Director::setTextInputTarget(TextInputTarget* target)
{
    if (target == m_textInputTarget) {
        return;
    }
    TextInputTarget* old = m_textInputTarget;
    // Stored before the old target is told, so that during detachFromInput() the new one already
    // counts as current.
    m_textInputTarget = target;
    if (old != nullptr) {
        old->detachFromInput();
    }
    if (m_renderer != nullptr && !m_renderer->isOffscreen()) {
        if (target != nullptr) {
            SDL_StartTextInput();
        } else {
            SDL_StopTextInput();
        }
#ifdef __EMSCRIPTEN__
        // The page brings up the phone's keyboard while a box is edited.
        EM_ASM({ if (Module.onTextInput) Module.onTextInput($0 !== 0); }, target != nullptr ? 1 : 0);
#endif
    }
}

bool Director::saveScreenshot(const std::string& path)
{
    if (m_renderer == nullptr) {
        log("engine: no view to save %s from", path.c_str());
        return false;
    }
    if (!m_renderer->isOffscreen()) {
        // A window's back buffer is undefined after presenting, so draw the frame again first.
        DrawState root;
        m_renderer->beginFrame(Color4B(0, 0, 0, 255));
        if (m_runningScene != nullptr) {
            m_runningScene->visit(m_renderer.get(), root);
        }
        // Read between beginFrame() and endFrame(), while the back buffer still holds the picture
        // just drawn.
        bool ok = m_renderer->savePng(path);
        m_renderer->endFrame();
        return ok;
    }
    // Offscreen the last drawn frame is saved as it is; changes since then show only after another
    // draw.
    return m_renderer->savePng(path);
}

Color4B Director::readPixel(int px, int py) const
{
    // Without a view the answer is transparent black.
    return m_renderer != nullptr ? m_renderer->readPixel(px, py) : Color4B(0, 0, 0, 0);
}

// Brings the director back to its starting state, without a view or a scene. The parts that need
// others go first: text input and scene before the managers are emptied, textures before the
// renderer.
void Director::reset()
{
    m_touchDispatcher->reset();
    m_viewResizedListener = nullptr;
    m_finger.reset();
    m_fingerUpAt.reset();
    m_mouseDown = false;
    if (m_textInputTarget != nullptr) {
        // Must come while the renderer is still there, since the system's text input is stopped
        // only for a view with a window.
        setTextInputTarget(nullptr);
    }
    if (m_runningScene != nullptr) {
        Scene* old = m_runningScene;
        // Nulled first, so code that runs while the scene leaves finds no running scene.
        m_runningScene = nullptr;
        old->onExit();
        old->cleanup();
        old->release();
    }
    {
        std::lock_guard<std::mutex> lock(m_taskMutex);
        // Waiting tasks are dropped without being run.
        m_tasks.clear();
    }
    AutoreleasePool::getInstance()->clear();
    m_actionManager->removeAllActions();
    m_scheduler->unscheduleAll();
    // With the order swapped, the cache would hold textures whose renderer is already gone.
    TextureCache::getInstance()->removeAllTextures();
    m_renderer.reset();
    m_winSize = Size(1280.0f, 720.0f);
    m_frameSize = m_winSize;
    // The size above holds only until the next view is made, which then sets its own.
    m_winSizeSet = false;
    m_frameSizeSet = false;
    m_displayStats = false;
    m_animationInterval = 1.0 / 60.0;
    m_animating = true;
    m_paused = false;
    m_endRequested = false;
    m_totalFrames = 0;
    m_drawnFrames = 0;
    m_totalTime = 0.0;
    m_redrawRequested = true;
    m_fullRedraw = true;
    m_damaged = false;
}

}  // namespace engine
