/*
 * Actions that take effect in one call of execute(): they call a function, or change or remove the
 * target node. Each create() stores its parameters and passes the new object through finish(), and
 * each clone() goes back through create() with the same parameters, so a copy carries no running
 * state.
 */
#include "engine/ActionInstant.h"

#include "engine/Node.h"

namespace engine {

namespace {
// Hands the new object to the autorelease pool; a caller who wants to keep it must retain it.
template <typename T>
T* finish(T* action)
{
    action->autorelease();
    return action;
}
}  // namespace

CallFunc* CallFunc::create(std::function<void()> function)
{
    auto* a = new CallFunc();
    a->m_function = std::move(function);
    return finish(a);
}

void CallFunc::execute()
{
    // Calling an empty std::function throws, so an action made without a function does nothing.
    if (m_function) {
        m_function();
    }
}

CallFunc* CallFunc::clone() const
{
    // Copies the function object with its captures; whatever was captured by reference or pointer
    // stays shared.
    return CallFunc::create(m_function);
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> function)
{
    auto* a = new CallFuncN();
    a->m_function = std::move(function);
    return finish(a);
}

void CallFuncN::execute()
{
    if (m_function) {
        m_function(m_target);
    }
}

CallFuncN* CallFuncN::clone() const
{
    return CallFuncN::create(m_function);
}

Show* Show::create()
{
    return finish(new Show());
}

void Show::execute()
{
    if (m_target != nullptr) {
        m_target->setVisible(true);
    }
}

Show* Show::clone() const
{
    return Show::create();
}

Hide* Hide::create()
{
    return finish(new Hide());
}

void Hide::execute()
{
    if (m_target != nullptr) {
        m_target->setVisible(false);
    }
}

Hide* Hide::clone() const
{
    return Hide::create();
}

Place* Place::create(const Vec2& position)
{
    auto* a = new Place();
    a->m_position = position;
    return finish(a);
}

void Place::execute()
{
    if (m_target != nullptr) {
        m_target->setPosition(m_position);
    }
}

Place* Place::clone() const
{
    return Place::create(m_position);
}

RemoveSelf* RemoveSelf::create()
{
    return finish(new RemoveSelf());
}

void RemoveSelf::execute()
{
    if (m_target != nullptr) {
        m_target->removeFromParentAndCleanup(true);
    }
}

RemoveSelf* RemoveSelf::clone() const
{
    return RemoveSelf::create();
}

}  // namespace engine
