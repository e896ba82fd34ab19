/*
 * Declares actions that do their work in a single execute(), for use beside timed actions, for
 * example as steps in a sequence. Objects come from the static create() functions, and the
 * protected execute() overrides hold the effect.
 */
#pragma once

#include "engine/Action.h"
#include "engine/Geometry.h"

#include <functional>

namespace engine {

// Calls a function once, when reached.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> function);
    CallFunc* clone() const override;

protected:
    void execute() override;

private:
    // May be empty; execute() then does nothing.
    std::function<void()> m_function;
};

// Calls a function with the target once, when reached.
class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(std::function<void(Node*)> function);
    CallFuncN* clone() const override;

protected:
    void execute() override;

private:
    std::function<void(Node*)> m_function;
};

// Makes the target visible; without a target it does nothing.
class Show : public ActionInstant {
public:
    static Show* create();
    Show* clone() const override;

protected:
    void execute() override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    Hide* clone() const override;

protected:
    void execute() override;
};

// Puts the target at a fixed position in one jump, with no steps between.
class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    Place* clone() const override;

protected:
    void execute() override;

private:
    Vec2 m_position;
};

// Removes the target from its parent, with clean-up.
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create();
    RemoveSelf* clone() const override;

protected:
    void execute() override;
};

}  // namespace engine
