#pragma once

#include "engine/Geometry.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

// The one director: the running scene, the view (a window or an offscreen surface), the window and
// frame sizes, and the frame loop. Everything but runOnUiThread is UI-thread only.
//
// One frame (step): queued UI-thread tasks and pending input -> scheduled updates -> actions ->
// pre-draw hooks and drawing, in drawing order -> the autorelease pool is drained.
class Director {
public:
    static Director* getInstance();

    // Window size in drawing units and frame size in pixels. Setting the window size alone keeps
    // them equal; setting the frame size afterwards scales the drawing.
    Size getWinSize() const;
    Size getFrameSize() const;
    void setWinSize(const Size& size);
    void setFrameSize(const Size& size);

    // One frame of `dt` seconds.
    void step(float dt);

    // Queues a task to run on the UI thread at the start of the next frame. Safe from any thread.
    void runOnUiThread(std::function<void()> task);

    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

private:
    Director();
    ~Director();
    void runQueuedTasks();

    Size m_winSize{1280.0f, 720.0f};
    Size m_frameSize{1280.0f, 720.0f};
    bool m_frameSizeSet = false;
    std::mutex m_taskMutex;
    std::vector<std::function<void()>> m_tasks;
};

}  // namespace engine
