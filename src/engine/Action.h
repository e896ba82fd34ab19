#pragma once

#include "engine/Ref.h"

#include <string>

namespace engine {

class Node;

// An action changes its target over time. Made auto-released; running it on a node hands it to the
// action manager, which keeps it until it finishes or is stopped.
//
// Timing: an action run during frame k first advances in frame k+1, by that frame's dt. Progress is
// min(1, elapsed / duration); the last step sets the end value exactly. A zero duration finishes at
// its first step. Start values are read when the action (or, inside a sequence, the member) starts.
class Action : public Ref {
public:
    // Called when the action starts on a node; reads the node's start values.
    virtual void startWithTarget(Node* target);
    // Called when the action finishes or is stopped.
    virtual void stop();
    virtual bool isDone() const;
    // Advances by dt seconds.
    virtual void step(float dt);
    // Applies progress t (0 = start, 1 = end; eased progress may leave that range).
    virtual void update(float t);
    // A fresh copy, not started.
    virtual Action* clone() const = 0;

    Node* getTarget() const { return m_target; }
    Node* getOriginalTarget() const { return m_originalTarget; }
    int getTag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

protected:
    Action() = default;
    Node* m_target = nullptr;
    Node* m_originalTarget = nullptr;
    int m_tag = -1;
};

// An action with a known duration in seconds.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return m_duration; }
    void setDuration(float duration) { m_duration = duration; }

protected:
    float m_duration = 0.0f;
};

// Runs over its duration; progress is elapsed / duration.
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override;
    void step(float dt) override;
    double getElapsed() const { return m_elapsed; }

protected:
    bool initWithDuration(float duration);
    double m_elapsed = 0.0;
};

// Happens all at once, at its first step (or, in a sequence, when it is reached).
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override;
    void step(float dt) override;
    void update(float t) override;

protected:
    // What the action does, once.
    virtual void execute() = 0;

private:
    bool m_done = false;
};

}  // namespace engine
