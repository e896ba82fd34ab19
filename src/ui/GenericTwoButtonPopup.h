#pragma once

#include "ui/Popup.h"

#include <functional>

// A message with two labelled buttons, the left one red and the right one green. The callback hears
// the pressed button: tag 1 on the left, tag 2 on the right; the close button carries neither.
class GenericTwoButtonPopup : public Popup {
public:
    using Callback = std::function<void(engine::Ref*)>;
    static constexpr int kLeftTag = 1;
    static constexpr int kRightTag = 2;

    // None if a part of it cannot be made.
    static GenericTwoButtonPopup* create(const char* message, const char* title, const char* leftText,
                                         const char* rightText);
    // Makes one and hands it to PopupManager; none if it cannot be made.
    static GenericTwoButtonPopup* show(const char* title, const char* message, const char* leftText,
                                       const char* rightText);
    static GenericTwoButtonPopup* show(int tag, const char* title, const char* message, const char* leftText,
                                       const char* rightText);

    bool initWithText(const char* message, const char* title, const char* leftText, const char* rightText);
    // Calls the callback with the button, removes the popup after either button, and lets the close
    // button close it.
    void click(engine::Ref* sender) override;

    void setButtonCallback(Callback callback) { buttonCallback = std::move(callback); }
    // The handler called on the target object.
    template <typename T>
    void setButtonCallback(T* target, void (T::*handler)(engine::Ref*))
    {
        buttonCallback = [target, handler](engine::Ref* button) { (target->*handler)(button); };
    }

    std::string getDescription() const override { return "GenericTwoButtonPopup"; }

    engine::MenuItemImage* leftButton = nullptr;
    engine::MenuItemImage* rightButton = nullptr;
    engine::Menu* menu = nullptr;

protected:
    GenericTwoButtonPopup() = default;

    // A button of `image` with its text, centred at `place`; none if it cannot.
    engine::MenuItemImage* makeButton(const char* text, const engine::Vec2& place, int tag, const char* image);

    Callback buttonCallback;
};
