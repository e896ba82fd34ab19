#pragma once

#include "engine/ActionInterval.h"
#include "ui/Popup.h"

namespace engine {
class Label;
}  // namespace engine

// A spinning wait sign over a line of text, on the shade alone. At most one is on screen, shown and
// hidden through the class-wide show() and hide().
class ActivityIndicator : public Popup {
public:
    // Replaces the indicator on screen, if any, with a new one showing `text`, and starts its spin.
    static void show(const char* text);
    // Removes the indicator on screen; does nothing when there is none.
    static void hide();
    // The indicator on screen, or none.
    static ActivityIndicator* current();

    // None if a part of it cannot be made.
    static ActivityIndicator* create(const char* text);

    void startSpin();
    void stopSpin();
    // Replaces the line of text, so a wait can say how long it still expects to take.
    void setStatusText(const char* text);

    std::string getDescription() const override { return "ActivityIndicator"; }
    void relayout() override;

    VoSprite* spinner = nullptr;
    engine::Label* statusLabel = nullptr;
    // A turn every 5 s, for ever; kept while the indicator lives.
    engine::RefPtr<engine::RepeatForever> spinAction;

protected:
    ActivityIndicator() = default;

    bool initWithText(const char* text);

private:
    // The share of the window's width the text may take before it wraps.
    static constexpr float kTextShare = 0.9f;
    void fitText();
};
