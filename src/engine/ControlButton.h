#pragma once

#include "engine/Control.h"

namespace engine {

class Label;
class Scale9Sprite;

// A label on a nine-slice background. Its content size is, in each direction, the larger of the
// preferred size and the label's size plus twice the margin (horizontal margin on each side,
// vertical margin above and below); the background is stretched to it and the label centred.
// A touch that begins on it highlights it; ending on it sends TOUCH_UP_INSIDE.
class ControlButton : public Control {
public:
    // None when either part is missing.
    static ControlButton* create(Label* title, Scale9Sprite* background);
    virtual bool initWithLabelAndBackgroundSprite(Label* title, Scale9Sprite* background);

    void setMargins(int marginH, int marginV);
    int getHorizontalMargin() const { return m_marginH; }
    int getVerticalMargin() const { return m_marginV; }
    void setPreferredSize(const Size& size);
    Size getPreferredSize() const { return m_preferredSize; }
    Label* getTitleLabel() const { return m_title; }
    Scale9Sprite* getBackgroundSprite() const { return m_background; }
    // Lays the button out again (after the label's text changed, say).
    void needsLayout();

    void setHighlighted(bool highlighted) override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    std::string getDescription() const override { return "ControlButton"; }

protected:
    ControlButton() = default;

private:
    Label* m_title = nullptr;
    Scale9Sprite* m_background = nullptr;
    int m_marginH = 24;
    int m_marginV = 12;
    Size m_preferredSize;
    bool m_tracking = false;
    bool m_inside = false;
};

}  // namespace engine
