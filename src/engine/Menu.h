#pragma once

#include "engine/Layer.h"

#include <vector>

namespace engine {

class MenuItem;

// Holds menu items and turns touches into their selection and activation. Item positions are in
// the menu's space; the menu sits at (0, 0) (so, there, in its parent's space). It claims a touch
// that begins on a visible, enabled item; moving off the item unselects it, moving back selects it
// again, and ending on it activates it.
class Menu : public Layer {
public:
    static Menu* create();
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    // Null items (such as a closing nullptr) are skipped.
    template <typename... I>
    static Menu* create(MenuItem* first, I... rest)
    {
        return createWithArray(std::vector<MenuItem*>{first, static_cast<MenuItem*>(rest)...});
    }
    bool init() override;

    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    // Lines the items up around the menu's origin, first item on top / at the left.
    void alignItemsVerticallyWithPadding(float padding);
    void alignItemsHorizontallyWithPadding(float padding);

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void onExit() override;

    MenuItem* getSelectedItem() const { return m_selectedItem.get(); }
    std::string getDescription() const override { return "Menu"; }

protected:
    Menu() = default;

private:
    MenuItem* itemForTouch(const Touch* touch) const;
    // Ends the touch under way: the item it had selected, now unselected, or none.
    RefPtr<MenuItem> endTracking();
    RefPtr<MenuItem> m_selectedItem;
    bool m_enabled = true;
    bool m_tracking = false;
};

}  // namespace engine
