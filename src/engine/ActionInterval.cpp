/*
 * Timed actions on a node, and the containers that combine them. An action stores its goal in
 * create(), reads the node's present values in startWithTarget(), and sets a value computed from
 * progress t in update(), so startWithTarget() must come before update(). Values are worked out
 * from the stored start each time, not added up step by step, so rounding does not build up.
 * Sequence and Spawn turn their own t back into time and drive their members with it, while
 * RepeatForever overrides step() and restarts its inner action.
 */
#include "engine/ActionInterval.h"

#include "engine/Node.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Shared end of the create() functions. A negative duration becomes 0, so later code can count on
// a duration of at least 0.
template <typename T>
T* finish(T* action, float duration)
{
    action->setDuration(std::max(0.0f, duration));
    action->autorelease();
    return action;
}

float lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

// Clamps before the cast because an easing can pass t below 0: from 0 to 255 at t = -0.1 the value
// is -25.5, which would wrap to a high byte instead of staying at 0.
std::uint8_t lerpByte(std::uint8_t a, std::uint8_t b, float t)
{
    if (t >= 1.0f) {
        return b;
    }
    float v = lerp(static_cast<float>(a), static_cast<float>(b), t);
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f)));
}

// Tolerance for comparing times, in the same unit as the durations.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

MoveTo* MoveTo::create(float duration, const Vec2& position)
{
    auto* a = new MoveTo();
    a->m_end = position;
    return finish(a, duration);
}

void MoveTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // Read at start and not at creation, so a move that follows another in a sequence sets off
    // from where that one ended.
    m_start = target->getPosition();
}

void MoveTo::update(float t)
{
    if (m_target != nullptr) {
        // The end is set directly, since start + (end - start) need not give exactly the end in
        // floats.
        m_target->setPosition(t >= 1.0f ? m_end : m_start + (m_end - m_start) * t);
    }
}

MoveTo* MoveTo::clone() const
{
    return MoveTo::create(m_duration, m_end);
}

MoveBy* MoveBy::create(float duration, const Vec2& delta)
{
    auto* a = new MoveBy();
    a->m_delta = delta;
    return finish(a, duration);
}

void MoveBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_start = target->getPosition();
}

void MoveBy::update(float t)
{
    if (m_target != nullptr) {
        // Set from the stored start, so a position given to the node by other code during the move
        // is overwritten at the next update.
        m_target->setPosition(t >= 1.0f ? m_start + m_delta : m_start + m_delta * t);
    }
}

MoveBy* MoveBy::clone() const
{
    return MoveBy::create(m_duration, m_delta);
}

ScaleTo* ScaleTo::create(float duration, float scale)
{
    return create(duration, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY)
{
    auto* a = new ScaleTo();
    a->m_endX = scaleX;
    a->m_endY = scaleY;
    return finish(a, duration);
}

void ScaleTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_startX = target->getScaleX();
    m_startY = target->getScaleY();
}

void ScaleTo::update(float t)
{
    if (m_target == nullptr) {
        return;
    }
    if (t >= 1.0f) {
        m_target->setScale(m_endX, m_endY);
    } else {
        m_target->setScale(lerp(m_startX, m_endX, t), lerp(m_startY, m_endY, t));
    }
}

ScaleTo* ScaleTo::clone() const
{
    return ScaleTo::create(m_duration, m_endX, m_endY);
}

ScaleBy* ScaleBy::create(float duration, float factor)
{
    return create(duration, factor, factor);
}

ScaleBy* ScaleBy::create(float duration, float factorX, float factorY)
{
    auto* a = new ScaleBy();
    a->m_factorX = factorX;
    a->m_factorY = factorY;
    return finish(a, duration);
}

void ScaleBy::startWithTarget(Node* target)
{
    // The base must run first: it reads the start scale from which the end is derived. A node at
    // scale 2 with factor 1.5 ends at 3, and running the action again would go on to 4.5.
    ScaleTo::startWithTarget(target);
    m_endX = m_startX * m_factorX;
    m_endY = m_startY * m_factorY;
}

ScaleBy* ScaleBy::clone() const
{
    return ScaleBy::create(m_duration, m_factorX, m_factorY);
}

RotateTo* RotateTo::create(float duration, float degrees)
{
    auto* a = new RotateTo();
    a->m_end = degrees;
    return finish(a, duration);
}

void RotateTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_start = target->getRotation();
    // fmod keeps the sign and leaves a value strictly between -360 and 360, so one correction is
    // enough. From 350 to 10 the difference is -340, which becomes a turn of +20; a half turn of
    // 180 becomes -180.
    float d = std::fmod(m_end - m_start, 360.0f);
    if (d >= 180.0f) {
        d -= 360.0f;
    } else if (d < -180.0f) {
        d += 360.0f;
    }
    m_delta = d;
}

void RotateTo::update(float t)
{
    if (m_target != nullptr) {
        // Going from 350 to 10 the angle climbs towards 370, then the last step sets 10, which
        // looks the same.
        m_target->setRotation(t >= 1.0f ? m_end : m_start + m_delta * t);
    }
}

RotateTo* RotateTo::clone() const
{
    return RotateTo::create(m_duration, m_end);
}

RotateBy* RotateBy::create(float duration, float deltaDegrees)
{
    auto* a = new RotateBy();
    a->m_delta = deltaDegrees;
    return finish(a, duration);
}

void RotateBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_start = target->getRotation();
}

void RotateBy::update(float t)
{
    if (m_target != nullptr) {
        // The delta is not folded, so 720 makes two full turns. Progress is capped at 1 to end at
        // start + delta.
        m_target->setRotation(m_start + m_delta * std::min(t, 1.0f));
    }
}

RotateBy* RotateBy::clone() const
{
    return RotateBy::create(m_duration, m_delta);
}

SkewTo* SkewTo::create(float duration, float skewX, float skewY)
{
    auto* a = new SkewTo();
    a->m_endX = skewX;
    a->m_endY = skewY;
    return finish(a, duration);
}

void SkewTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_startX = target->getSkewX();
    m_startY = target->getSkewY();
}

void SkewTo::update(float t)
{
    if (m_target == nullptr) {
        return;
    }
    m_target->setSkewX(t >= 1.0f ? m_endX : lerp(m_startX, m_endX, t));
    m_target->setSkewY(t >= 1.0f ? m_endY : lerp(m_startY, m_endY, t));
}

SkewTo* SkewTo::clone() const
{
    return SkewTo::create(m_duration, m_endX, m_endY);
}

FadeTo* FadeTo::create(float duration, std::uint8_t opacity)
{
    auto* a = new FadeTo();
    a->m_end = opacity;
    return finish(a, duration);
}

void FadeTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_start = target->getOpacity();
}

void FadeTo::update(float t)
{
    if (m_target != nullptr) {
        m_target->setOpacity(lerpByte(m_start, m_end, t));
    }
}

FadeTo* FadeTo::clone() const
{
    return FadeTo::create(m_duration, m_end);
}

FadeIn* FadeIn::create(float duration)
{
    auto* a = new FadeIn();
    // Only the end is fixed; FadeTo reads the start from the node, so the fade begins at the
    // present opacity and not necessarily at 0.
    a->m_end = 255;
    return finish(a, duration);
}

FadeIn* FadeIn::clone() const
{
    return FadeIn::create(m_duration);
}

FadeOut* FadeOut::create(float duration)
{
    auto* a = new FadeOut();
    a->m_end = 0;
    return finish(a, duration);
}

FadeOut* FadeOut::clone() const
{
    return FadeOut::create(m_duration);
}

TintTo* TintTo::create(float duration, const Color3B& color)
{
    auto* a = new TintTo();
    a->m_end = color;
    return finish(a, duration);
}

TintTo* TintTo::create(float duration, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return create(duration, Color3B(red, green, blue));
}

void TintTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_start = target->getColor();
}

void TintTo::update(float t)
{
    if (m_target != nullptr) {
        m_target->setColor(Color3B(lerpByte(m_start.r, m_end.r, t), lerpByte(m_start.g, m_end.g, t),
                                   lerpByte(m_start.b, m_end.b, t)));
    }
}

TintTo* TintTo::clone() const
{
    return TintTo::create(m_duration, m_end);
}

DelayTime* DelayTime::create(float duration)
{
    return finish(new DelayTime(), duration);
}

// Nothing to change on the node; only the duration matters, as it holds back what follows in a
// sequence.
void DelayTime::update(float) {}

DelayTime* DelayTime::clone() const
{
    return DelayTime::create(m_duration);
}

BezierTo* BezierTo::create(float duration, const BezierConfig& config)
{
    auto* a = new BezierTo();
    a->m_config = config;
    return finish(a, duration);
}

void BezierTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_start = target->getPosition();
}

void BezierTo::update(float t)
{
    if (m_target == nullptr) {
        return;
    }
    if (t >= 1.0f) {
        m_target->setPosition(m_config.endPosition);
        return;
    }
    float u = 1.0f - t;
    // The four cubic Bezier weights, which add up to 1. At t = 0.5 they are 0.125, 0.375, 0.375
    // and 0.125.
    float a = u * u * u;
    float b = 3.0f * u * u * t;
    float c = 3.0f * u * t * t;
    float d = t * t * t;
    m_target->setPosition(m_start * a + m_config.controlPoint_1 * b + m_config.controlPoint_2 * c +
                          m_config.endPosition * d);
}

BezierTo* BezierTo::clone() const
{
    return BezierTo::create(m_duration, m_config);
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions)
{
    auto* a = new Sequence();
    float total = 0.0f;
    for (FiniteTimeAction* action : actions) {
        if (action != nullptr) {
            a->m_actions.emplace_back(action);
            // Each start is the sum of the durations before it: members of 1, 2 and 0.5 start at
            // 0, 1 and 3, and the total is 3.5. m_starts runs parallel to m_actions, so both must
            // be filled together.
            a->m_starts.push_back(total);
            total += action->getDuration();
        }
    }
    return finish(a, total);
}

void Sequence::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // Index -1 marked as finished makes the first update() start member 0. No member is started
    // here, because each must read the node's values when its own turn comes.
    m_current = -1;
    m_currentFinished = true;
}

void Sequence::stop()
{
    // Only the member now running needs stopping: those before it were stopped as they ended, and
    // those after it have not started.
    if (m_current >= 0 && !m_currentFinished && static_cast<size_t>(m_current) < m_actions.size()) {
        m_actions[static_cast<size_t>(m_current)]->stop();
    }
    m_currentFinished = true;
    ActionInterval::stop();
}

void Sequence::update(float t)
{
    double now = static_cast<double>(t) * m_duration;
    Node* target = m_target;
    // The target is tested again each round, since a member may run a callback that stops this
    // sequence.
    while (m_target != nullptr) {
        if (m_currentFinished) {
            if (static_cast<size_t>(m_current + 1) >= m_actions.size()) {
                return;
            }
            ++m_current;
            m_currentFinished = false;
            m_actions[static_cast<size_t>(m_current)]->startWithTarget(target);
        }
        FiniteTimeAction* child = m_actions[static_cast<size_t>(m_current)].get();
        double start = m_starts[static_cast<size_t>(m_current)];
        double d = child->getDuration();
        // Ends every member whose time has passed, then loops to start the next. With members of 1
        // and 2 and now = 1.2, the first gets its final update and stop, and the second starts and
        // gets 0.2 / 2 = 0.1 in the same call. At t = 1 all remaining members are run to their
        // end, so none is skipped by a long step.
        if (t >= 1.0f || now + kTimeEpsilon >= start + d) {
            child->update(1.0f);
            child->stop();
            m_currentFinished = true;
            continue;
        }
        // A hair of leftover time from float steps counts as none.
        double into = std::abs(now - start) < kTimeEpsilon ? 0.0 : now - start;
        child->update(d > 0.0 ? static_cast<float>(into / d) : 1.0f);
        return;
    }
}

Sequence* Sequence::clone() const
{
    std::vector<FiniteTimeAction*> copies;
    for (const RefPtr<FiniteTimeAction>& action : m_actions) {
        copies.push_back(static_cast<FiniteTimeAction*>(action->clone()));
    }
    return Sequence::create(copies);
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions)
{
    auto* a = new Spawn();
    float longest = 0.0f;
    for (FiniteTimeAction* action : actions) {
        if (action != nullptr) {
            a->m_actions.emplace_back(action);
            longest = std::max(longest, action->getDuration());
        }
    }
    return finish(a, longest);
}

void Spawn::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // Cleared at each start, so that the same Spawn can run again inside a repeat.
    m_finished.assign(m_actions.size(), false);
    for (RefPtr<FiniteTimeAction>& action : m_actions) {
        action->startWithTarget(target);
    }
}

void Spawn::stop()
{
    for (size_t i = 0; i < m_actions.size(); ++i) {
        // m_finished is empty until the first start, so the size test makes an earlier stop() pass
        // over the members. The flag keeps a member that has ended from being stopped twice.
        if (i < m_finished.size() && !m_finished[i]) {
            m_actions[i]->stop();
            m_finished[i] = true;
        }
    }
    ActionInterval::stop();
}

void Spawn::update(float t)
{
    double now = static_cast<double>(t) * m_duration;
    for (size_t i = 0; i < m_actions.size() && m_target != nullptr; ++i) {
        if (m_finished[i]) {
            continue;
        }
        double d = m_actions[i]->getDuration();
        // Shorter members end early: with members of 1 and 3 and now = 1.5, the first gets its
        // final update and stop, and the second gets 0.5. The flag then leaves the first alone in
        // later updates.
        if (t >= 1.0f || now + kTimeEpsilon >= d) {
            m_actions[i]->update(1.0f);
            m_actions[i]->stop();
            m_finished[i] = true;
        } else {
            m_actions[i]->update(static_cast<float>(now / d));
        }
    }
}

Spawn* Spawn::clone() const
{
    std::vector<FiniteTimeAction*> copies;
    for (const RefPtr<FiniteTimeAction>& action : m_actions) {
        copies.push_back(static_cast<FiniteTimeAction*>(action->clone()));
    }
    return Spawn::create(copies);
}

RepeatForever* RepeatForever::create(ActionInterval* action)
{
    // Tested before anything is allocated, so there is nothing to free; callers must expect
    // nullptr.
    if (action == nullptr) {
        return nullptr;
    }
    auto* a = new RepeatForever();
    a->m_inner = action;
    return finish(a, action->getDuration());
}

void RepeatForever::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_inner->startWithTarget(target);
}

void RepeatForever::stop()
{
    m_inner->stop();
    ActionInterval::stop();
}

void RepeatForever::step(float dt)
{
    // Kept in a local for the restarts below, while the loop watches m_target to notice that the
    // inner action has stopped this one.
    Node* target = m_target;
    m_inner->step(dt);
    // Several rounds fit in one step only when the inner action is shorter than the step.
    for (int rounds = 0; rounds < 1000 && m_target != nullptr && m_inner->isDone(); ++rounds) {
        // Must be read before the restart, which begins a new round. With a duration of 1, 0.9
        // elapsed and a step of 0.3, the leftover is 0.2 and goes into the next round.
        double leftover = m_inner->getElapsed() - m_inner->getDuration();
        m_inner->stop();
        m_inner->startWithTarget(target);
        // An inner action with no duration would be done again at once, so it gets one restart per
        // step instead of using up the loop.
        if (m_inner->getDuration() <= 0.0f || leftover <= kTimeEpsilon) {
            break;
        }
        m_inner->step(static_cast<float>(leftover));
    }
}

bool RepeatForever::isDone() const
{
    // It ends only by being stopped or removed.
    return false;
}

RepeatForever* RepeatForever::clone() const
{
    return RepeatForever::create(static_cast<ActionInterval*>(m_inner->clone()));
}

}  // namespace engine
