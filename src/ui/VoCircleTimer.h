#pragma once

#include "ui/VoSprite.h"

#include <cstdint>

// A round timer that fills up slice by slice: every ten degrees or so a new slice is laid down, and
// the newest one follows the time.
class VoCircleTimer : public VoSprite {
public:
    // Loads "timer/circle.png" as it is, without the high-resolution lookup; none if it cannot.
    // Idle until started.
    static VoCircleTimer* create();

    // Starts a full turn of `seconds` from zero, with fresh slices.
    void startTimer(float seconds);
    // The same, as if started `alreadyElapsed` seconds ago: the slices of that time are laid at once.
    void startTimer(float seconds, float alreadyElapsed);
    // Seconds until the turn is full; 0 when idle or full.
    float getTimeLeft() const;
    // Takes the slices away and stops.
    void stopTimer();
    void update(float dt) override;

    bool isRunning() const { return running; }
    std::int32_t getSliceCount() const { return sliceCount; }
    VoSprite* getCurrentSlice() const { return currentSlice; }

    std::string getDescription() const override { return "VoCircleTimer"; }

protected:
    VoCircleTimer() = default;

    // Adds a slice at the timer's centre; none if the image cannot be loaded.
    VoSprite* addSlice();

    // The slice that turns with the time; the timer itself while there are no slices.
    VoSprite* currentSlice = nullptr;
    bool running = false;
    std::int32_t sliceCount = 1;
    float duration = 0.0f;
    float elapsed = 0.0f;
};
