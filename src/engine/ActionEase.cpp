/*
 * Bends the timing of another action without changing what that action does. A create() function
 * hands the inner action to wrap(), which calls initWithAction() to take over its duration. While
 * running, the easing keeps the clock: the inherited step() works out linear progress, update()
 * passes it through the subclass's ease(), and the inner action's update() applies the result.
 * Each clone() wraps a copy of the inner action with the same curve settings.
 */
#include "engine/ActionEase.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr float kPi = 3.14159265358979f;

}  // namespace

// Returning false for a null action makes wrap() free the easing and return null. The duration is
// copied here, so changing the inner action's duration later doesn't alter the easing's.
bool ActionEase::initWithAction(ActionInterval* action)
{
    if (action == nullptr) {
        return false;
    }
    m_inner = action;
    initWithDuration(action->getDuration());
    return true;
}

// Both need starting: the base call resets the easing's own elapsed time, and the inner call lets
// that action read its start values from the node.
void ActionEase::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_inner->startWithTarget(target);
}

void ActionEase::stop()
{
    m_inner->stop();
    ActionInterval::stop();
}

// Only the inner action's update() is called, not its step(), so its own elapsed time plays no
// part and this easing decides when it ends.
void ActionEase::update(float t)
{
    m_inner->update(ease(t));
}

EaseSineOut* EaseSineOut::create(ActionInterval* action)
{
    return wrap(new EaseSineOut(), action);
}

float EaseSineOut::ease(float t) const
{
    // Fast first, slow last: half the time gives about 0.71 of the way.
    return std::sin(t * kPi / 2.0f);
}

EaseSineOut* EaseSineOut::clone() const
{
    return EaseSineOut::create(cloneInner());
}

EaseSineIn* EaseSineIn::create(ActionInterval* action)
{
    return wrap(new EaseSineIn(), action);
}

float EaseSineIn::ease(float t) const
{
    // Slow first, fast last: half the time gives about 0.29 of the way.
    return 1.0f - std::cos(t * kPi / 2.0f);
}

EaseSineIn* EaseSineIn::clone() const
{
    return EaseSineIn::create(cloneInner());
}

EaseSineInOut* EaseSineInOut::create(ActionInterval* action)
{
    return wrap(new EaseSineInOut(), action);
}

float EaseSineInOut::ease(float t) const
{
    // Slow at both ends: t = 0.25 gives about 0.15, 0.5 gives 0.5, and 0.75 gives about 0.85.
    return -0.5f * (std::cos(kPi * t) - 1.0f);
}

EaseSineInOut* EaseSineInOut::clone() const
{
    return EaseSineInOut::create(cloneInner());
}

// The period must not be zero, since ease() divides by it.
EaseElasticIn* EaseElasticIn::create(ActionInterval* action, float period)
{
    auto* e = new EaseElasticIn();
    e->m_period = period;
    return wrap(e, action);
}

float EaseElasticIn::ease(float t) const
{
    // The formula isn't exactly 0 at the start: with period 0.3 it gives about -0.0005, so the
    // ends are set directly. In between it can go negative: t = 0.9 gives -0.25, a quarter of the
    // way backwards.
    if (t == 0.0f || t >= 1.0f) {
        return t >= 1.0f ? 1.0f : 0.0f;
    }
    float s = m_period / 4.0f;
    float u = t - 1.0f;
    return -std::pow(2.0f, 10.0f * u) * std::sin((u - s) * kPi * 2.0f / m_period);
}

EaseElasticIn* EaseElasticIn::clone() const
{
    return EaseElasticIn::create(cloneInner(), m_period);
}

EaseElasticOut* EaseElasticOut::create(ActionInterval* action, float period)
{
    auto* e = new EaseElasticOut();
    e->m_period = period;
    return wrap(e, action);
}

float EaseElasticOut::ease(float t) const
{
    // Without this the end would miss slightly: with period 0.3 the formula gives about 1.0005 at
    // t = 1. Early on it overshoots, with t = 0.1 already giving 1.25.
    if (t == 0.0f || t >= 1.0f) {
        return t >= 1.0f ? 1.0f : 0.0f;
    }
    float s = m_period / 4.0f;
    return std::pow(2.0f, -10.0f * t) * std::sin((t - s) * kPi * 2.0f / m_period) + 1.0f;
}

EaseElasticOut* EaseElasticOut::clone() const
{
    return EaseElasticOut::create(cloneInner(), m_period);
}

EaseIn* EaseIn::create(ActionInterval* action, float rate)
{
    auto* e = new EaseIn();
    e->m_rate = rate;
    return wrap(e, action);
}

float EaseIn::ease(float t) const
{
    // With rate 2, t = 0.5 gives 0.25; rate 1 leaves progress linear.
    return std::pow(t, m_rate);
}

EaseIn* EaseIn::clone() const
{
    return EaseIn::create(cloneInner(), m_rate);
}

EaseOut* EaseOut::create(ActionInterval* action, float rate)
{
    auto* e = new EaseOut();
    e->m_rate = rate;
    return wrap(e, action);
}

float EaseOut::ease(float t) const
{
    // The inverse of EaseIn at the same rate: with rate 2, t = 0.25 gives 0.5. The rate must not
    // be zero.
    return std::pow(t, 1.0f / m_rate);
}

EaseOut* EaseOut::clone() const
{
    return EaseOut::create(cloneInner(), m_rate);
}

EaseSteps* EaseSteps::create(ActionInterval* action, int steps)
{
    auto* e = new EaseSteps();
    // At least one step, because ease() divides by the count. With one step, progress stays 0
    // until the end and then jumps to 1.
    e->m_steps = std::max(1, steps);
    return wrap(e, action);
}

EaseSteps* EaseSteps::createAtRate(ActionInterval* action, float perSecond)
{
    const float duration = action != nullptr ? action->getDuration() : 0.0f;
    // Rounds down: 0.75 s at 5 a second is 3.75, so 3 steps. A null action gives 0 here, and
    // create() then returns null.
    return create(action, static_cast<int>(std::floor(duration * perSecond)));
}

float EaseSteps::ease(float t) const
{
    if (t >= 1.0f) {
        return 1.0f;
    }
    // With 4 steps, t = 0.6 gives floor(2.4) / 4 = 0.5. Negative progress, which an elastic easing
    // around this one can send, is held at 0.
    return std::floor(std::max(0.0f, t) * static_cast<float>(m_steps)) / static_cast<float>(m_steps);
}

EaseSteps* EaseSteps::clone() const
{
    return EaseSteps::create(cloneInner(), m_steps);
}

}  // namespace engine
