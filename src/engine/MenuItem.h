#pragma once

#include "engine/Node.h"

#include <functional>
#include <string>

namespace engine {

// A button inside a Menu. The menu selects it while a touch is on it and activates it when the
// touch ends there; activate() calls the callback with the item as sender. Anchor (0.5, 0.5),
// counting for position; the touch test uses the content rectangle in the item's own space.
class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;

    static MenuItem* create(const Callback& callback = nullptr);
    virtual bool initWithCallback(const Callback& callback);

    void setCallback(const Callback& callback) { m_callback = callback; }
    // The handler called on the target object.
    template <typename T>
    void setTarget(T* target, void (T::*handler)(Ref*))
    {
        m_callback = [target, handler](Ref* sender) { (target->*handler)(sender); };
    }

    virtual void activate();
    virtual void selected();
    virtual void unselected();
    bool isSelected() const { return m_selected; }
    virtual void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    // Whether a window point falls on the item's content rectangle.
    bool containsWorldPoint(const Vec2& worldPoint) const;

    std::string getDescription() const override { return "MenuItem"; }

protected:
    MenuItem();

private:
    Callback m_callback;
    bool m_selected = false;
    bool m_enabled = true;
};

// An item shown by nodes: the normal one, and optionally one while selected and one while
// disabled (each falls back to the normal one). Its content size is the normal node's.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled, const Callback& callback);
    static MenuItemSprite* create(Node* normal, Node* selected, const Callback& callback);
    template <typename T>
    static MenuItemSprite* create(Node* normal, Node* selected, T* target, void (T::*handler)(Ref*))
    {
        MenuItemSprite* item = create(normal, selected, nullptr, nullptr);
        if (item != nullptr) {
            item->setTarget(target, handler);
        }
        return item;
    }
    virtual bool initWithNodes(Node* normal, Node* selected, Node* disabled, const Callback& callback);

    // Passing the same node twice (or one that already has a parent) shows the normal one instead.
    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return m_normal; }
    Node* getSelectedImage() const { return m_selectedImage; }
    Node* getDisabledImage() const { return m_disabled; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;
    std::string getDescription() const override { return "MenuItemSprite"; }

protected:
    MenuItemSprite() = default;
    void updateImagesVisibility();

private:
    void replaceImage(Node*& slot, Node* image);
    Node* m_normal = nullptr;
    Node* m_selectedImage = nullptr;
    Node* m_disabled = nullptr;
};

// An item made from image files. None, with a log line, when the normal image cannot load; a
// selected or disabled image that cannot load is left out.
class MenuItemImage : public MenuItemSprite {
public:
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const Callback& callback);
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const std::string& disabledImage, const Callback& callback);
    template <typename T>
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage, T* target,
                                 void (T::*handler)(Ref*))
    {
        MenuItemImage* item = create(normalImage, selectedImage, Callback());
        if (item != nullptr) {
            item->setTarget(target, handler);
        }
        return item;
    }
    virtual bool initWithFiles(const std::string& normalImage, const std::string& selectedImage,
                               const std::string& disabledImage, const Callback& callback);
    std::string getDescription() const override { return "MenuItemImage"; }

protected:
    MenuItemImage() = default;
};

}  // namespace engine
