#pragma once

#include "engine/ActionInterval.h"

namespace engine {

// Runs an action with its progress passed through an easing curve f, f(0) = 0 and f(1) = 1.
class ActionEase : public ActionInterval {
public:
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionInterval* getInnerAction() const { return m_inner.get(); }

protected:
    bool initWithAction(ActionInterval* action);
    // The end of every create(): the easing wrapped round `action` and auto-released, or, with no action,
    // nothing (and the easing freed).
    template <typename E>
    static E* wrap(E* e, ActionInterval* action)
    {
        if (!e->initWithAction(action)) {
            e->release();
            return nullptr;
        }
        e->autorelease();
        return e;
    }
    ActionInterval* cloneInner() const { return static_cast<ActionInterval*>(m_inner->clone()); }
    virtual float ease(float t) const = 0;
    RefPtr<ActionInterval> m_inner;
};

// Sin(t * pi / 2).
class EaseSineOut : public ActionEase {
public:
    static EaseSineOut* create(ActionInterval* action);
    EaseSineOut* clone() const override;

protected:
    float ease(float t) const override;
};

// 1 - cos(t * pi / 2).
class EaseSineIn : public ActionEase {
public:
    static EaseSineIn* create(ActionInterval* action);
    EaseSineIn* clone() const override;

protected:
    float ease(float t) const override;
};

// -(cos(pi t) - 1) / 2.
class EaseSineInOut : public ActionEase {
public:
    static EaseSineInOut* create(ActionInterval* action);
    EaseSineInOut* clone() const override;

protected:
    float ease(float t) const override;
};

// Winds up before it goes: -2^(10 (t - 1)) sin((t - 1 - period / 4) 2 pi / period); 0 and 1 kept.
class EaseElasticIn : public ActionEase {
public:
    static EaseElasticIn* create(ActionInterval* action, float period = 0.3f);
    EaseElasticIn* clone() const override;
    float getPeriod() const { return m_period; }

protected:
    float ease(float t) const override;

private:
    float m_period = 0.3f;
};

// Overshoots and settles: 2^(-10 t) sin((t - period / 4) 2 pi / period) + 1; 0 and 1 kept.
class EaseElasticOut : public ActionEase {
public:
    static EaseElasticOut* create(ActionInterval* action, float period = 0.3f);
    EaseElasticOut* clone() const override;
    float getPeriod() const { return m_period; }

protected:
    float ease(float t) const override;

private:
    float m_period = 0.3f;
};

// t^rate.
class EaseIn : public ActionEase {
public:
    static EaseIn* create(ActionInterval* action, float rate);
    EaseIn* clone() const override;

protected:
    float ease(float t) const override;

private:
    float m_rate = 2.0f;
};

// t^(1 / rate).
class EaseOut : public ActionEase {
public:
    static EaseOut* create(ActionInterval* action, float rate);
    EaseOut* clone() const override;

protected:
    float ease(float t) const override;

private:
    float m_rate = 2.0f;
};

// Holds each value for a while: progress moves in `steps` equal jumps (floor(t steps) / steps; 1 at
// the end). A glow that only waits for the player changes, and so is drawn, a few times a second
// instead of on every frame.
class EaseSteps : public ActionEase {
public:
    static EaseSteps* create(ActionInterval* action, int steps);
    // As many steps as fit in the action's duration at `perSecond` changes a second (at least one).
    static EaseSteps* createAtRate(ActionInterval* action, float perSecond);
    EaseSteps* clone() const override;
    int getSteps() const { return m_steps; }

protected:
    float ease(float t) const override;

private:
    int m_steps = 1;
};

}  // namespace engine
