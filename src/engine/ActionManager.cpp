/*
 * Keeps a list of action and target pairs and steps them each frame, dropping those that are done.
 * Stepping or stopping an action can call back into this class, so a removal first empties the
 * entry, then stops the action, and the empty slots are erased by compact() only when no update is
 * running. Entries with a null target are therefore dead and must be skipped by every search.
 */
#include "engine/ActionManager.h"

#include "engine/Action.h"
#include "engine/Node.h"

#include <algorithm>

namespace engine {

ActionManager::ActionManager() = default;
ActionManager::~ActionManager() = default;

void ActionManager::addAction(Action* action, Node* target)
{
    if (action == nullptr || target == nullptr) {
        return;
    }
    // Holds the action through removeAction(), which may drop the list's own reference. Adding an
    // action already in the list moves it to the new target.
    RefPtr<Action> keep(action);
    removeAction(action);
    // An action added while a frame is in progress is marked fresh, and update() passes over it
    // until setFrameInProgress(false).
    m_entries.push_back(Entry{target, keep, m_frameInProgress});
    action->startWithTarget(target);
}

void ActionManager::removeEntry(size_t index)
{
    Entry& e = m_entries[index];
    if (e.target == nullptr) {
        return;
    }
    // The local reference keeps the action alive for stop(). After that call e must not be used,
    // since the list may have grown and moved.
    RefPtr<Action> action = e.action;
    e.target = nullptr;
    e.action.reset();
    action->stop();
    if (!m_updating) {
        compact();
    }
}

template <typename Pred>
void ActionManager::removeWhere(Pred pred)
{
    // Stops run after the walk, because a stop() that adds an action could invalidate the loop
    // over m_entries.
    std::vector<RefPtr<Action>> stopped;
    for (Entry& e : m_entries) {
        if (e.target != nullptr && pred(e)) {
            stopped.push_back(e.action);
            e.target = nullptr;
            e.action.reset();
        }
    }
    for (RefPtr<Action>& action : stopped) {
        action->stop();
    }
    if (!m_updating) {
        compact();
    }
}

void ActionManager::removeAction(Action* action)
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].target != nullptr && m_entries[i].action.get() == action) {
            removeEntry(i);
            return;
        }
    }
}

void ActionManager::removeAllActionsFromTarget(const Node* target)
{
    removeWhere([target](const Entry& e) { return e.target == target; });
}

void ActionManager::removeActionByTag(int tag, const Node* target)
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].target == target && m_entries[i].action->getTag() == tag) {
            removeEntry(i);
            return;
        }
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const
{
    for (const Entry& e : m_entries) {
        if (e.target == target && e.action->getTag() == tag) {
            return e.action.get();
        }
    }
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const
{
    return static_cast<size_t>(
        std::count_if(m_entries.begin(), m_entries.end(), [target](const Entry& e) { return e.target == target; }));
}

size_t ActionManager::getNumberOfRunningActions() const
{
    return static_cast<size_t>(
        std::count_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.target != nullptr; }));
}

void ActionManager::removeAllActions()
{
    removeWhere([](const Entry& e) { return e.target != nullptr; });
}

void ActionManager::update(float dt)
{
    // Only the outermost update clears the flag and compacts, so a nested call leaves the outer
    // loop's indices valid.
    bool outer = !m_updating;
    m_updating = true;
    // Fixed up front: entries appended during the loop wait for a later update.
    size_t count = m_entries.size();
    for (size_t i = 0; i < count; ++i) {
        if (m_entries[i].target == nullptr || m_entries[i].fresh || !m_entries[i].target->isRunning()) {
            continue;
        }
        // Both references keep target and action alive even if the step removes them.
        RefPtr<Node> target(m_entries[i].target);
        RefPtr<Action> action = m_entries[i].action;
        action->step(dt);
        // Looked up again by index, as the step may have emptied the entry or moved the list in
        // memory.
        if (m_entries[i].action.get() == action.get() && m_entries[i].target != nullptr && action->isDone()) {
            removeEntry(i);
        }
    }
    if (outer) {
        m_updating = false;
        compact();
    }
}

void ActionManager::setFrameInProgress(bool inProgress)
{
    m_frameInProgress = inProgress;
    if (!inProgress) {
        for (Entry& e : m_entries) {
            e.fresh = false;
        }
    }
}

void ActionManager::compact()
{
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.target == nullptr; }),
                    m_entries.end());
}

}  // namespace engine
