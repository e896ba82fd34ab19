/*
 * Keeps the nodes to update in a list that callbacks may change while update walks it. Removal
 * during the walk therefore only blanks an entry, and the blanks are erased afterwards. Entries
 * added between setFrameInProgress(true) and setFrameInProgress(false) stay fresh, and so are
 * skipped, until the latter call.
 */
#include "engine/Scheduler.h"

#include "engine/Node.h"

#include <algorithm>

namespace engine {

void Scheduler::scheduleUpdate(Node* node)
{
    if (node == nullptr || isScheduled(node)) {
        return;
    }
    // The entry holds a plain pointer, so a node must be unscheduled before it is destroyed.
    m_entries.push_back(Entry{node, m_frameInProgress});
}

void Scheduler::unscheduleUpdate(const Node* node)
{
    for (Entry& e : m_entries) {
        if (e.node == node) {
            e.node = nullptr;
        }
    }
    if (!m_updating) {
        m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.node == nullptr; }),
                        m_entries.end());
    }
}

bool Scheduler::isScheduled(const Node* node) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [node](const Entry& e) { return e.node == node; });
}

void Scheduler::unscheduleAll()
{
    for (Entry& e : m_entries) {
        e.node = nullptr;
    }
    if (!m_updating) {
        m_entries.clear();
    }
}

void Scheduler::update(float dt)
{
    m_updating = true;
    // Entries appended by a callback lie beyond this count. Indexing survives the reallocation
    // such an append may cause.
    size_t count = m_entries.size();
    for (size_t i = 0; i < count; ++i) {
        Node* node = m_entries[i].node;
        if (node == nullptr || m_entries[i].fresh || !node->isRunning()) {
            continue;
        }
        // Keeps the node alive if its own update drops the last other reference.
        RefPtr<Node> keep(node);
        node->update(dt);
    }
    m_updating = false;
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.node == nullptr; }),
                    m_entries.end());
}

void Scheduler::setFrameInProgress(bool inProgress)
{
    m_frameInProgress = inProgress;
    if (!inProgress) {
        for (Entry& e : m_entries) {
            e.fresh = false;
        }
    }
}

}  // namespace engine
