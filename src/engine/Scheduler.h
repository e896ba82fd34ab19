#pragma once

#include <vector>

namespace engine {

class Node;

// Calls update(dt) once a frame on every node that scheduled it, in the order they did so, while
// the node is running. A node scheduled during a frame is first updated in the next one.
class Scheduler {
public:
    void scheduleUpdate(Node* node);
    void unscheduleUpdate(const Node* node);
    bool isScheduled(const Node* node) const;
    bool hasUpdates() const { return !m_entries.empty(); }
    void unscheduleAll();

    void update(float dt);
    void setFrameInProgress(bool inProgress);

private:
    struct Entry {
        Node* node;
        bool fresh;
    };
    std::vector<Entry> m_entries;
    bool m_frameInProgress = false;
    bool m_updating = false;
};

}  // namespace engine
