#include "engine/Action.h"

#include <algorithm>

namespace engine {

namespace {
// Steps of a float dt add up to a hair under the decimal duration; this keeps a 0.7 s move from
// taking a fifteenth frame of 0.05 s.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

void Action::startWithTarget(Node* target)
{
    m_target = target;
    m_originalTarget = target;
}

void Action::stop()
{
    m_target = nullptr;
}

bool Action::isDone() const
{
    return true;
}

void Action::step(float) {}

void Action::update(float) {}

bool ActionInterval::initWithDuration(float duration)
{
    m_duration = std::max(0.0f, duration);
    m_elapsed = 0.0;
    return true;
}

void ActionInterval::startWithTarget(Node* target)
{
    Action::startWithTarget(target);
    m_elapsed = 0.0;
}

bool ActionInterval::isDone() const
{
    return m_elapsed + kTimeEpsilon >= m_duration;
}

void ActionInterval::step(float dt)
{
    m_elapsed += dt;
    double progress = 1.0;
    if (m_duration > 0.0f && m_elapsed + kTimeEpsilon < m_duration) {
        progress = std::min(1.0, m_elapsed / m_duration);
    }
    update(static_cast<float>(progress));
}

void ActionInstant::startWithTarget(Node* target)
{
    Action::startWithTarget(target);
    m_done = false;
}

bool ActionInstant::isDone() const
{
    return m_done;
}

void ActionInstant::step(float)
{
    update(1.0f);
}

void ActionInstant::update(float)
{
    if (m_done) {
        return;
    }
    m_done = true;
    execute();
}

}  // namespace engine
