#pragma once

class UserPreferences;

// Makes the stored preferences take effect: the music on or off at its volume, the effects'
// volume below the music's, the animations' speed and the level of the computer players the app's
// own server seats. Called at launch and after every change in the settings.
struct PreferenceEffects {
    // The background music, played in a loop while the music is on.
    static constexpr const char* kMusicFile = "bg1.mp3";

    static void apply(const UserPreferences& preferences);
    // The share of the music's volume the effects play at.
    static constexpr float kEffectsShare = 0.7f;
    // How much faster than made the animations run at each speed.
    static float actionSpeed(const UserPreferences& preferences);
};
