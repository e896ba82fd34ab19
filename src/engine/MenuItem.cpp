/*
 * Runs a button's callback and shows one of up to three child nodes to match its state. The
 * select, unselect and enable calls change flags in MenuItem, and the sprite overrides then work
 * out from those flags which image is visible. Creation runs downwards: file names become sprites,
 * sprites fill the image slots, and the callback goes to the base item. The slot pointers are
 * borrowed, since the child list holds the references.
 */
#include "engine/MenuItem.h"

#include "engine/Log.h"
#include "engine/Sprite.h"

namespace engine {

MenuItem* MenuItem::create(const Callback& callback)
{
    auto* item = new MenuItem();
    if (!item->initWithCallback(callback)) {
        item->release();
        return nullptr;
    }
    item->autorelease();
    return item;
}

MenuItem::MenuItem()
{
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

bool MenuItem::initWithCallback(const Callback& callback)
{
    m_callback = callback;
    return true;
}

void MenuItem::activate()
{
    if (m_enabled && m_callback) {
        // The callback may remove this item or give it another callback. The extra reference keeps
        // the item alive until the call returns, and the copy keeps the running function object
        // from being destroyed by a setCallback inside it.
        RefPtr<Ref> keep(this);
        Callback callback = m_callback;
        callback(this);
    }
}

void MenuItem::selected()
{
    m_selected = true;
}

void MenuItem::unselected()
{
    m_selected = false;
}

bool MenuItem::containsWorldPoint(const Vec2& worldPoint) const
{
    // The inverse of the whole parent chain is applied, so scaled or rotated items are tested in
    // their own upright rectangle. An unscaled 100 x 40 item at (200, 100) has its bottom left at
    // (150, 80), so world point (160, 90) becomes (10, 10), which is inside. Visibility and the
    // enabled flag are not looked at here.
    Vec2 p = convertToNodeSpace(worldPoint);
    return Rect(Vec2::ZERO, getContentSize()).containsPoint(p);
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, const Callback& callback)
{
    auto* item = new MenuItemSprite();
    if (!item->initWithNodes(normal, selected, disabled, callback)) {
        item->release();
        return nullptr;
    }
    item->autorelease();
    return item;
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, const Callback& callback)
{
    return create(normal, selected, nullptr, callback);
}

bool MenuItemSprite::initWithNodes(Node* normal, Node* selected, Node* disabled, const Callback& callback)
{
    if (normal == nullptr) {
        log("engine: a menu item needs a normal image");
        return false;
    }
    if (!initWithCallback(callback)) {
        return false;
    }
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

void MenuItemSprite::replaceImage(Node*& slot, Node* image)
{
    // Without this test, setting the current image again would remove it first, which could drop
    // its last reference before it is added back.
    if (image == slot) {
        return;
    }
    if (slot != nullptr) {
        removeChild(slot, true);
    }
    slot = nullptr;
    // A node that already has a parent is not taken, so one node cannot fill two slots; the slot
    // then stays empty.
    if (image != nullptr && image->getParent() == nullptr) {
        addChild(image);
        image->setAnchorPoint(Vec2::ZERO);
        image->ignoreAnchorPointForPosition(false);
        image->setPosition(Vec2::ZERO);
        slot = image;
    }
}

void MenuItemSprite::setNormalImage(Node* image)
{
    replaceImage(m_normal, image);
    if (m_normal != nullptr) {
        setContentSize(m_normal->getContentSize());
    }
    updateImagesVisibility();
}

void MenuItemSprite::setSelectedImage(Node* image)
{
    replaceImage(m_selectedImage, image);
    updateImagesVisibility();
}

void MenuItemSprite::setDisabledImage(Node* image)
{
    replaceImage(m_disabled, image);
    updateImagesVisibility();
}

void MenuItemSprite::updateImagesVisibility()
{
    Node* shown = m_normal;
    // Disabled goes before selected: an item that is both shows its disabled image, or the normal
    // one if it has none, but not the selected one.
    if (!isEnabled() && m_disabled != nullptr) {
        shown = m_disabled;
    } else if (isEnabled() && isSelected() && m_selectedImage != nullptr) {
        shown = m_selectedImage;
    }
    for (Node* image : {m_normal, m_selectedImage, m_disabled}) {
        if (image != nullptr) {
            image->setVisible(image == shown);
        }
    }
}

void MenuItemSprite::selected()
{
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected()
{
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled)
{
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const Callback& callback)
{
    return create(normalImage, selectedImage, "", callback);
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const std::string& disabledImage, const Callback& callback)
{
    auto* item = new MenuItemImage();
    if (!item->initWithFiles(normalImage, selectedImage, disabledImage, callback)) {
        item->release();
        return nullptr;
    }
    item->autorelease();
    return item;
}

bool MenuItemImage::initWithFiles(const std::string& normalImage, const std::string& selectedImage,
                                  const std::string& disabledImage, const Callback& callback)
{
    Node* normal = Sprite::create(normalImage);
    if (normal == nullptr) {
        return false;
    }
    Node* selected = selectedImage.empty() ? nullptr : Sprite::create(selectedImage);
    Node* disabled = disabledImage.empty() ? nullptr : Sprite::create(disabledImage);
    return initWithNodes(normal, selected, disabled, callback);
}

}  // namespace engine
