#include "engine/Director.h"

namespace engine {

Director* Director::getInstance()
{
    static Director instance;
    return &instance;
}

Director::Director() = default;
Director::~Director() = default;

Size Director::getWinSize() const
{
    return m_winSize;
}

Size Director::getFrameSize() const
{
    return m_frameSizeSet ? m_frameSize : m_winSize;
}

void Director::setWinSize(const Size& size)
{
    m_winSize = size;
}

void Director::setFrameSize(const Size& size)
{
    m_frameSize = size;
    m_frameSizeSet = true;
}

void Director::step(float)
{
    runQueuedTasks();
}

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
        tasks.swap(m_tasks);
    }
    for (auto& task : tasks) {
        task();
    }
}

}  // namespace engine
