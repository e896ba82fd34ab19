/*
 * Lets one touch at a time press the menu's items. A touch that begins on an item is tracked;
 * moves shift the selection to whatever item lies under it, and lifting it activates the selected
 * item. All ways out of tracking pass through endTracking, which clears the state and unselects.
 */
#include "engine/Menu.h"

#include "engine/MenuItem.h"

namespace engine {

Menu* Menu::create()
{
    return createWithArray({});
}

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items)
{
    auto* menu = new Menu();
    if (!menu->init()) {
        menu->release();
        return nullptr;
    }
    for (MenuItem* item : items) {
        if (item != nullptr) {
            menu->addChild(item);
        }
    }
    menu->autorelease();
    return menu;
}

bool Menu::init()
{
    if (!Layer::init()) {
        return false;
    }
    setTouchMode(Touch::DispatchMode::ONE_BY_ONE);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    return true;
}

MenuItem* Menu::itemForTouch(const Touch* touch) const
{
    std::vector<Node*> children = getChildrenInDrawOrder();
    // Runs from the topmost child down, so the item drawn last wins. Hidden or disabled items are
    // passed over and do not block those beneath.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item != nullptr && item->isVisible() && item->isEnabled() && item->containsWorldPoint(touch->getLocation())) {
            return item;
        }
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch, Event*)
{
    // A second touch is not claimed while one is tracked.
    if (!m_enabled || m_tracking) {
        return false;
    }
    MenuItem* item = itemForTouch(touch);
    if (item == nullptr) {
        return false;
    }
    m_tracking = true;
    m_selectedItem = item;
    item->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event*)
{
    if (!m_tracking) {
        return;
    }
    MenuItem* item = itemForTouch(touch);
    if (item == m_selectedItem.get()) {
        return;
    }
    if (m_selectedItem) {
        m_selectedItem->unselected();
    }
    // May become null when the touch slides off; tracking goes on, so sliding back selects again.
    m_selectedItem = item;
    if (item != nullptr) {
        item->selected();
    }
}

void Menu::onTouchEnded(Touch* touch, Event*)
{
    if (!m_tracking) {
        return;
    }
    // The local reference holds the item during activate, and tracking is already over if its
    // action changes this menu.
    RefPtr<MenuItem> item = endTracking();
    // The end point counts even when no move reported the way there.
    if (item && itemForTouch(touch) == item.get()) {
        item->activate();
    }
}

void Menu::onTouchCancelled(Touch*, Event*)
{
    if (!m_tracking) {
        return;
    }
    endTracking();
}

RefPtr<MenuItem> Menu::endTracking()
{
    m_tracking = false;
    RefPtr<MenuItem> item = std::move(m_selectedItem);
    if (item) {
        item->unselected();
    }
    return item;
}

void Menu::onExit()
{
    if (m_tracking) {
        // Leaving mid-touch would otherwise keep an item selected; the handler uses neither
        // argument.
        onTouchCancelled(nullptr, nullptr);
    }
    Layer::onExit();
}

void Menu::alignItemsVerticallyWithPadding(float padding)
{
    // Starts at minus one padding because n items have n - 1 gaps. Heights 40 and 20 with padding
    // 10 total 70, putting the centres at 15 and -25.
    float total = -padding;
    for (Node* child : getChildren()) {
        total += child->getContentSize().height * child->getScaleY() + padding;
    }
    float y = total / 2.0f;
    for (Node* child : getChildren()) {
        float h = child->getContentSize().height * child->getScaleY();
        child->setPosition(0.0f, y - h / 2.0f);
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontallyWithPadding(float padding)
{
    float total = -padding;
    for (Node* child : getChildren()) {
        total += child->getContentSize().width * child->getScaleX() + padding;
    }
    // Runs left to right from the negative half: widths 40 and 20 with padding 10 give centres at
    // -15 and 25.
    float x = -total / 2.0f;
    for (Node* child : getChildren()) {
        float w = child->getContentSize().width * child->getScaleX();
        child->setPosition(x + w / 2.0f, 0.0f);
        x += w + padding;
    }
}

}  // namespace engine
