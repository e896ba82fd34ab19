/*
 * Builds a table cell from three children: a frame, a picture and a tick. Creation and later
 * picture swaps share placePicture(), and fitPicture() does the stretching for both placing and
 * highlighting. Before each draw the cell measures its distance from the middle of the table's
 * view and scales the picture by it.
 */
#include "app/ProfilePicCell.h"

#include "engine/DrawNode.h"
#include "ui/VoSprite.h"
#include "util/ServerLog.h"

#include <cmath>
#include <iostream>
#include <string>

namespace {

std::string pictureFile(int profilePicId)
{
    return "profile_pics/profile_pic" + std::to_string(profilePicId) + ".png";
}

}  // namespace

ProfilePicCell* ProfilePicCell::create(const engine::Size& size, int profilePicId)
{
    ProfilePicCell* cell = new ProfilePicCell();
    cell->m_size = size;
    cell->setContentSize(size);
    // The size must be set before init(), which places every part by it. On failure the cell is
    // released here, as it has not yet been handed to the autorelease pool.
    if (!cell->init(profilePicId)) {
        cell->release();
        return nullptr;
    }
    cell->autorelease();
    return cell;
}

bool ProfilePicCell::init(int profilePicId)
{
    // Removing the children can free the old sprites, so the pointers are cleared with them;
    // otherwise placePicture() would call removeFromParent() on a dead picture.
    removeAllChildren();
    m_picture = nullptr;
    m_tick = nullptr;
    const engine::Vec2 centre(m_size.width / 2.0f, m_size.height / 2.0f);

    // Drawn around its own origin, so scaling it keeps it centred.
    m_frame = engine::DrawNode::create();
    const float halfW = m_size.width / 2.0f - 1.0f;
    const float halfH = m_size.height / 2.0f - 1.0f;
    m_frame->drawPolygon({engine::Vec2(-halfW, -halfH), engine::Vec2(halfW, -halfH), engine::Vec2(halfW, halfH),
                          engine::Vec2(-halfW, halfH)},
                         engine::Color4F(0.0f, 0.0f, 0.0f, 0.3f), 1.0f, engine::Color4F(0.0f, 0.0f, 0.0f, 1.0f));
    m_frame->setPosition(centre);
    addChild(m_frame);

    placePicture(profilePicId);

    m_tick = VoSprite::create("misc/tick_mark.png");
    if (m_tick == nullptr) {
        return false;
    }
    const engine::Size tick = m_tick->getContentSize();
    m_tick->setPosition(m_size.width - tick.width / 2.0f, m_size.height - tick.height / 2.0f);
    m_tick->setVisible(false);
    // The higher z-order keeps the tick above the picture, even one that is swapped in later.
    addChild(m_tick, 1);
    return true;
}

void ProfilePicCell::placePicture(int profilePicId)
{
    m_profilePicId = profilePicId;
    if (m_picture != nullptr) {
        m_picture->removeFromParent();
    }
    // A missing image leaves the cell without a picture.
    m_picture = VoSprite::create(pictureFile(profilePicId).c_str());
    if (m_picture == nullptr) {
        return;
    }
    fitPicture(1.0f);
    m_picture->setPosition(m_size.width / 2.0f, m_size.height / 2.0f);
    addChild(m_picture);
}

void ProfilePicCell::fitPicture(float scale)
{
    if (m_picture == nullptr) {
        return;
    }
    const engine::Size picture = m_picture->getContentSize();
    if (picture.width > 0.0f && picture.height > 0.0f) {
        // Each axis has its own factor, so the picture fills the cell whatever its proportions. A
        // picture 200 wide in a cell 100 wide gets 0.5, or 0.55 when highlighted.
        m_picture->setScaleX(scale * m_size.width / picture.width);
        m_picture->setScaleY(scale * m_size.height / picture.height);
    }
}

void ProfilePicCell::setProfilePicId(int profilePicId)
{
    placePicture(profilePicId);
}

void ProfilePicCell::setTickVisible(bool shown)
{
    if (m_tick == nullptr) {
        return;
    }
    m_tick->setVisible(shown);
    if (shown && ServerLog::enabled(LOGLEVEL_DEBUG)) {
        std::cout << "asdfasdf" << std::endl;
    }
}

bool ProfilePicCell::isTickVisible() const
{
    return m_tick != nullptr && m_tick->isVisible();
}

void ProfilePicCell::highlight()
{
    fitPicture(1.1f);
    m_frame->setScale(0.9f);
}

void ProfilePicCell::unhighlight()
{
    fitPicture(1.0f);
    m_frame->setScale(1.0f);
}

void ProfilePicCell::onBeforeDraw()
{
    // The cell's parent is the table's inner container, so the table itself is one step further
    // up. A cell that is not in a table is left alone.
    auto* table = getParent() != nullptr ? dynamic_cast<engine::TableView*>(getParent()->getParent()) : nullptr;
    if (table == nullptr || m_picture == nullptr) {
        return;
    }
    const engine::Size view = table->getViewSize();
    if (view.width <= 0.0f) {
        return;
    }
    const engine::Vec2 cellCentre = convertToWorldSpace(engine::Vec2(m_size.width / 2.0f, m_size.height / 2.0f));
    const engine::Vec2 viewCentre = table->convertToWorldSpace(engine::Vec2(view.width / 2.0f, view.height / 2.0f));
    // Scale falls evenly with sideways distance: in a view 400 wide, a cell in the middle gets
    // 1.0, one 100 away gets 0.6 and one at the edge gets 0.2.
    m_picture->setScale(1.0f - std::fabs(cellCentre.x - viewCentre.x) * 0.8f / (view.width / 2.0f));
}
