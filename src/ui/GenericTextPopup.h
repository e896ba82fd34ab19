#pragma once

#include "ui/Popup.h"

#include <functional>

// A message with an OK button. The callback hears both the OK and the close button, with the popup.
class GenericTextPopup : public Popup {
public:
    using Callback = std::function<void(engine::Ref*)>;

    // None if a part of it cannot be made.
    static GenericTextPopup* create(const char* message, const char* title);
    // Makes one and hands it to PopupManager; none if it cannot be made.
    static GenericTextPopup* show(const char* title, const char* message);
    static GenericTextPopup* show(int tag, const char* title, const char* message);

    virtual bool initWithText(const char* message, const char* title);
    // Calls the callback with the popup, removes it after OK, and lets the close button close it.
    void click(engine::Ref* sender) override;

    void setOkCallback(Callback callback) { okCallback = std::move(callback); }
    // The handler called on the target object.
    template <typename T>
    void setOkCallback(T* target, void (T::*handler)(engine::Ref*))
    {
        okCallback = [target, handler](engine::Ref* popup) { (target->*handler)(popup); };
    }

    std::string getDescription() const override { return "GenericTextPopup"; }

    engine::MenuItemImage* okButton = nullptr;
    engine::Menu* menu = nullptr;

protected:
    GenericTextPopup() = default;

    Callback okCallback;
};
