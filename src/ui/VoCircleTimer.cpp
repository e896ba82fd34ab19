/*
 * Shows elapsed time as a fan of slices, one for about every ten degrees, driven by update() on
 * each frame. create() schedules the updates once; running decides whether they do anything.
 * startTimer() resets the slices, the count and the clock together, and sliceCount sets the angle
 * at which update() lays the next slice.
 */
#include "ui/VoCircleTimer.h"

VoCircleTimer* VoCircleTimer::create()
{
    VoCircleTimer* timer = new VoCircleTimer();
    if (!timer->initWithFile("timer/circle.png")) {
        timer->release();
        return nullptr;
    }
    timer->currentSlice = timer;
    timer->running = false;
    timer->sliceCount = 1;
    timer->scheduleUpdate();
    timer->autorelease();
    return timer;
}

VoSprite* VoCircleTimer::addSlice()
{
    VoSprite* slice = VoSprite::create("timer/circle_slice.png");
    if (slice != nullptr) {
        const engine::Size size = getContentSize();
        slice->setPosition(size.width / 2.0f, size.height / 2.0f);
        addChild(slice);
    }
    return slice;
}

void VoCircleTimer::startTimer(float seconds)
{
    removeAllChildrenWithCleanup(true);
    // This first slice stays at angle zero, while the second one turns with the time.
    addSlice();
    VoSprite* slice = addSlice();
    // Without the slice image the timer turns nothing, but still keeps time.
    currentSlice = slice;
    duration = seconds;
    sliceCount = 2;
    elapsed = 0.0f;
    running = true;
}

void VoCircleTimer::startTimer(float seconds, float alreadyElapsed)
{
    startTimer(seconds);
    if (alreadyElapsed <= 0.0f || seconds <= 0.0f) {
        return;
    }
    // Slice by slice, as the frames would have laid them.
    const float last = alreadyElapsed < seconds ? alreadyElapsed : seconds;
    // update() lays at most one slice per call, so the past is replayed in steps of ten degrees.
    // With 36 seconds and 9.5 already gone, that is nine steps of 1 second and one of 0.5, ending
    // at 95 degrees.
    const float sliceTime = seconds / 36.0f;
    for (float t = 0.0f; t < last; t += sliceTime) {
        update(t + sliceTime < last ? sliceTime : last - t);
    }
}

float VoCircleTimer::getTimeLeft() const
{
    if (!running || elapsed >= duration) {
        return 0.0f;
    }
    return duration - elapsed;
}

void VoCircleTimer::stopTimer()
{
    removeAllChildrenWithCleanup(true);
    // The slices are gone; nothing may point at them.
    currentSlice = this;
    running = false;
}

void VoCircleTimer::update(float dt)
{
    if (!running) {
        return;
    }
    elapsed += dt;
    const float angle = elapsed * 360.0f / duration;
    // Past the full turn the slices stay put; running remains true until stopTimer().
    if (angle > 360.0f) {
        return;
    }
    // With a count of 2 the next slice comes once the angle passes 10, with 3 once it passes 20.
    if (angle > static_cast<float>(sliceCount - 1) * 10.0f) {
        VoSprite* slice = addSlice();
        if (slice != nullptr) {
            currentSlice = slice;
        }
        // Counts even when the image failed, so the next attempt waits for the next ten degrees.
        ++sliceCount;
    }
    if (currentSlice != nullptr) {
        currentSlice->setRotation(angle);
    }
}
