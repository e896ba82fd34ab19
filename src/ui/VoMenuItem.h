#pragma once

#include "engine/MenuItem.h"

// A menu item showing one display-scaled image that shrinks a little when pressed.
class VoMenuItem : public engine::MenuItemSprite {
public:
    // None if the image cannot be loaded.
    static VoMenuItem* create(const char* file, const Callback& callback);
    // The handler called on the target object.
    template <typename T>
    static VoMenuItem* create(const char* file, T* target, void (T::*handler)(engine::Ref*))
    {
        VoMenuItem* item = create(file, Callback());
        if (item != nullptr) {
            item->setTarget(target, handler);
        }
        return item;
    }

    // Scales by 0.8 over 0.9 s, then selects as any item does.
    void selected() override;

    std::string getDescription() const override { return "VoMenuItem"; }

protected:
    VoMenuItem() = default;
};
