#pragma once

#include "engine/TableView.h"

namespace engine {
class DrawNode;
class Sprite;
}  // namespace engine

// One picture of the profile picture table: the picture stretched to the cell, a tick in the top
// right corner when it is the picked one, and a dark frame. Cells shrink towards the table's edges
// like a carousel.
class ProfilePicCell : public engine::TableViewCell {
public:
    // None when the cell cannot be built.
    static ProfilePicCell* create(const engine::Size& size, int profilePicId);

    // Builds the cell anew for the picture id.
    bool init(int profilePicId);
    // Swaps the picture for that of the id.
    void setProfilePicId(int profilePicId);
    int getProfilePicId() const { return m_profilePicId; }
    void setTickVisible(bool shown);
    bool isTickVisible() const;
    void highlight();
    void unhighlight();

    // Scales the picture by how far the cell is from the middle of the table's view.
    void onBeforeDraw() override;

    std::string getDescription() const override { return "ProfilePicCell"; }

    engine::Size m_size;
    int m_profilePicId = -1;
    engine::Sprite* m_picture = nullptr;
    engine::Sprite* m_tick = nullptr;
    engine::DrawNode* m_frame = nullptr;

protected:
    ProfilePicCell() = default;

private:
    // Puts a picture of the id at the cell's centre, stretched to the cell.
    void placePicture(int profilePicId);
    // Stretches the picture to `scale` times the cell.
    void fitPicture(float scale);
};
