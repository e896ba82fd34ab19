/*
 * Maps each effect to its asset path and plays it through the shared audio engine, asking the
 * preferences again on each call.
 */
#include "screens/SoundEffects.h"

#include "display/UserPreferences.h"
#include "engine/AudioEngine.h"

const char* SoundEffects::file(Effect effect)
{
    switch (effect) {
    case Effect::CardDealt:
        return "sounds/card_dealt.wav";
    case Effect::CardLaid:
        return "sounds/card_laid.wav";
    case Effect::Points:
        return "sounds/points.wav";
    case Effect::YourTurn:
        return "sounds/your_turn.wav";
    case Effect::Win:
        return "sounds/win.wav";
    case Effect::Loss:
        return "sounds/loss.wav";
    }
    // Reached only by a value that matches no case, such as a cast integer; play() would hand this
    // empty path to the engine.
    return "";
}

void SoundEffects::play(Effect effect)
{
    if (UserPreferences::getInstance()->getSoundEffectsOn()) {
        engine::AudioEngine::getInstance()->playEffect(file(effect));
    }
}
