#pragma once

#include "engine/TableView.h"

#include <string>

namespace engine {
class Label;
}  // namespace engine

// One row of the table's player list: a framed name.
class PlayerCell : public engine::TableViewCell {
public:
    // An empty row of the size; none if its label cannot be made.
    static PlayerCell* create(const engine::Size& size);
    bool initWithSize(const engine::Size& size);

    // Frames the row and shows the name.
    void initWithName(const std::string& name);
    // A rectangle 1 unit inside the edges, black at 0.3 with a black border.
    void addBoundary();

    engine::Label* getNameLabel() const { return m_nameLabel; }
    std::string getDescription() const override { return "PlayerCell"; }

protected:
    PlayerCell() = default;

private:
    engine::Size m_size;
    engine::Label* m_nameLabel = nullptr;
};
