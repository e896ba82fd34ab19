#pragma once

// The table's sound effects, each a file made by the project's own synthesis script, played
// through the engine's audio when the player has them on (the settings' "Sound effects").
struct SoundEffects {
    enum class Effect { CardDealt, CardLaid, Points, YourTurn, Win, Loss };

    // The file of each effect among the game's assets, such as "sounds/points.wav".
    static const char* file(Effect effect);
    // Plays it, unless sound effects are off.
    static void play(Effect effect);
};
