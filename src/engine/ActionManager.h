#pragma once

#include "engine/Ref.h"

#include <cstddef>
#include <vector>

namespace engine {

class Action;
class Node;

// Runs every action of every node, in the order they were started. Actions of nodes that are not
// running are held. An action started during a frame first advances in the next one; a finished
// action is dropped in the step that finishes it.
class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    void addAction(Action* action, Node* target);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(const Node* target);
    void removeActionByTag(int tag, const Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActions() const;
    void removeAllActions();

    // Advances every action started before this frame.
    void update(float dt);
    // While a frame is in progress, newly added actions wait for the next frame.
    void setFrameInProgress(bool inProgress);

private:
    struct Entry {
        Node* target;
        RefPtr<Action> action;
        bool fresh;
    };
    void compact();
    void removeEntry(size_t index);
    template <typename Pred>
    void removeWhere(Pred pred);

    std::vector<Entry> m_entries;
    bool m_frameInProgress = false;
    bool m_updating = false;
};

}  // namespace engine
