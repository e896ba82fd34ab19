/*
 * Pushes the stored preferences into the audio engine, the director and the server settings.
 * Applying them again without a change leaves the music running.
 */
#include "app/PreferenceEffects.h"

#include "display/UserPreferences.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "model/BotLevel.h"
#include "server/ServerConfig.h"

float PreferenceEffects::actionSpeed(const UserPreferences& preferences)
{
    const std::string speed = preferences.getAnimationSpeed();
    // Any other stored text, an empty one included, gives the normal speed.
    return speed == "slow" ? 0.7f : speed == "fast" ? 1.5f : 1.0f;
}

void PreferenceEffects::apply(const UserPreferences& preferences)
{
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    // A stored volume of 50 becomes 0.5 and puts the effects at 0.35; a volume of 0 puts them at
    // 0.7 * 0.6 = 0.42.
    const float volume = static_cast<float>(preferences.getMusicVolume()) / 100.0f;
    audio->setBackgroundMusicVolume(volume);
    // Effects stay below the music, but a player who has turned the music off still hears them.
    audio->setEffectsVolume(kEffectsShare * (volume > 0.0f ? volume : 0.6f));
    // Starting only when nothing plays keeps the track from beginning again at each call.
    const bool playing = audio->isBackgroundMusicPlaying();
    if (preferences.getMusicOn() && !playing) {
        audio->playBackgroundMusic(kMusicFile, true);
    } else if (!preferences.getMusicOn() && playing) {
        audio->stopBackgroundMusic();
    }
    engine::Director::getInstance()->setActionSpeed(actionSpeed(preferences));
    // A level name that is not recognised falls back to Expert.
    ServerConfig::getInst().m_botLevel = botLevelFromName(preferences.getComputerLevel()).value_or(BotLevel::EXPERT);
}
