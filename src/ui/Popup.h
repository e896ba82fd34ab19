#pragma once

#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "ui/TouchEatingLayer.h"
#include "ui/VoLayer.h"
#include "ui/VoSprite.h"

#include <string>

// A modal panel above the current screen: a shade that swallows every touch, a background image, and
// optionally a close button and a shadowed title. Shown and removed through PopupManager.
class Popup : public VoLayer {
public:
    static Popup* create();

    // The small background and a title of one space.
    bool init() override;
    // Enables the shade's touches (swallowing), then VoLayer's entrance.
    void onEnter() override;
    // Sets the layer's own opacity.
    void setOpacity(std::uint8_t opacity) override;
    bool canAdsBeShown() override;

    // False if the layer cannot be initialised.
    virtual bool initWithBG(const char* backgroundFile, bool withCloseAndTitle, const char* title);
    // Removes the popup through PopupManager, like close().
    virtual void stash();
    // Where the background goes: the window's centre.
    virtual engine::Vec2 getPopUpPosition();
    // The background's content size.
    virtual engine::Size getPopUpSize();
    // The handler of every button of the popup; the close button closes it.
    virtual void click(engine::Ref* sender);
    virtual void setTitle(const char* text);
    // Places the shade and the panel again after the window changed shape.
    virtual void relayout();
    // Grows every button of the panel that is shorter than the window's shape asks for a finger,
    // and gives back the size it was made at where the shape asks for less.
    void fitButtonsToFingers();

    void close();
    void addChildToBg(engine::Node* node);
    // Pops in from scale 1.0 to 1.1 and back while fading in to kPanelOpacity.
    void addPopAnimation(engine::Node* node);

    // Whole: what lies behind a panel must not be readable through it.
    static constexpr std::uint8_t kPanelOpacity = 255;
    // The share of the panel's width a message wraps to: the rest is the frame and a margin, so no
    // word of a long message lies on the frame.
    static constexpr float kMessageWidthShare = 0.84f;

    std::string getDescription() const override { return "Popup"; }

    TouchEatingLayer* touchBlocker = nullptr;
    VoSprite* background = nullptr;
    engine::Label* titleLabel = nullptr;
    engine::MenuItemImage* closeButton = nullptr;

protected:
    Popup() = default;
    // Centres the title below the top edge, scaled down when it would reach the close button.
    void placeTitle();

    bool hasBackground = true;
    bool hasCloseAndTitle = true;
};
