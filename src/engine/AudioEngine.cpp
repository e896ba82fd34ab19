/*
 * Plays one background track and any number of cached sound effects through SDL_mixer, and records
 * the calls made to it as text. The audio device is opened by the first request to play something;
 * if that fails, the engine stays silent but still tracks whether music should be playing. Public
 * methods take m_mutex and then use the helpers ending in Locked, which must not lock again
 * because std::mutex isn't recursive. end() releases the sounds and the device, and a later play
 * request opens it afresh.
 */
#include "engine/AudioEngine.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>

namespace engine {

namespace {

// Clamps to 0 to 1, scales to the mixer's integer range and rounds to the nearest: with a maximum
// of 128, 0.6 gives 76.8 and so 77.
int mixerVolume(float volume) {
    const float clamped = volume < 0.0f ? 0.0f : volume > 1.0f ? 1.0f : volume;
    return static_cast<int>(clamped * static_cast<float>(MIX_MAX_VOLUME) + 0.5f);
}

}  // namespace

AudioEngine* AudioEngine::getInstance() {
    static AudioEngine instance;
    return &instance;
}

// Does the same teardown as end(), but records no call.
AudioEngine::~AudioEngine() {
    endLocked();
}

bool AudioEngine::openDeviceLocked() {
    // A failed attempt is remembered too, so later plays don't retry the device or log again until
    // endLocked() clears the flag.
    if (m_triedDevice) {
        return m_deviceOpen;
    }
    m_triedDevice = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("AudioEngine: no audio device (%s), staying silent", SDL_GetError());
        return false;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
        log("AudioEngine: no audio device (%s), staying silent", Mix_GetError());
        // Undoes the steps already taken, in reverse, so a failure leaves no SDL audio state
        // behind.
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    m_deviceOpen = true;
    return true;
}

// The order matters: playback stops before the sounds are freed, and the sounds are freed before
// the mixer that owns the device closes. The stored volumes are kept and apply again after a
// reopen.
void AudioEngine::endLocked() {
    if (m_deviceOpen) {
        Mix_HaltMusic();
        Mix_HaltChannel(-1);
    }
    if (m_music != nullptr) {
        Mix_FreeMusic(m_music);
        m_music = nullptr;
    }
    for (auto& [file, chunk] : m_effects) {
        Mix_FreeChunk(chunk);
    }
    m_effects.clear();
    if (m_deviceOpen) {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    m_deviceOpen = false;
    m_triedDevice = false;
    m_musicFile.clear();
    m_musicPlaying = false;
    m_musicPaused = false;
}

void AudioEngine::recordLocked(const std::string& call) {
    m_calls.push_back(call);
}

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    std::lock_guard<std::mutex> lock(m_mutex);
    recordLocked("playBackgroundMusic " + file + (loop ? " loop" : " once"));
    // Set before the device is tried, so isBackgroundMusicPlaying() can answer on a machine
    // without sound.
    m_musicPlaying = true;
    m_musicPaused = false;
    if (!openDeviceLocked()) {
        return;
    }
    // Asking for the loaded file again skips the load and restarts it. After a failed load m_music
    // is null, so the same name is tried again.
    if (m_music == nullptr || m_musicFile != file) {
        Mix_HaltMusic();
        if (m_music != nullptr) {
            Mix_FreeMusic(m_music);
        }
        m_musicFile = file;
        m_music = Mix_LoadMUS(FileUtils::getInstance()->fullPathForFilename(file).c_str());
        if (m_music == nullptr) {
            log("AudioEngine: cannot load %s (%s)", file.c_str(), Mix_GetError());
            return;
        }
    }
    // Applied at each play, because a volume set while the device was closed was only stored.
    Mix_VolumeMusic(mixerVolume(m_musicVolume));
    // For music, -1 loops forever and 1 plays it through once.
    if (Mix_PlayMusic(m_music, loop ? -1 : 1) != 0) {
        log("AudioEngine: cannot play %s (%s)", file.c_str(), Mix_GetError());
    }
}

void AudioEngine::pauseBackgroundMusic() {
    std::lock_guard<std::mutex> lock(m_mutex);
    recordLocked("pauseBackgroundMusic");
    // Only music that was started can be marked paused, so a pause while stopped leaves no stale
    // flag.
    if (m_musicPlaying) {
        m_musicPaused = true;
    }
    if (m_deviceOpen) {
        Mix_PauseMusic();
    }
}

void AudioEngine::resumeBackgroundMusic() {
    std::lock_guard<std::mutex> lock(m_mutex);
    recordLocked("resumeBackgroundMusic");
    m_musicPaused = false;
    if (m_deviceOpen) {
        Mix_ResumeMusic();
    }
}

// The track stays loaded, so playing the same file again needs no reload.
void AudioEngine::stopBackgroundMusic() {
    std::lock_guard<std::mutex> lock(m_mutex);
    recordLocked("stopBackgroundMusic");
    m_musicPlaying = false;
    m_musicPaused = false;
    if (m_deviceOpen) {
        Mix_HaltMusic();
    }
}

bool AudioEngine::isBackgroundMusicPlaying() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // With a device and a loaded track the mixer is asked, so a track that has run out counts as
    // not playing. Otherwise the answer comes from the flags set by play, pause, resume and stop.
    if (m_deviceOpen && m_music != nullptr) {
        return Mix_PlayingMusic() != 0 && Mix_PausedMusic() == 0;
    }
    return m_musicPlaying && !m_musicPaused;
}

// Two decimals give stable text to compare, such as "setEffectsVolume 0.50" for 0.5.
void AudioEngine::recordVolumeLocked(const char* call, float volume) {
    char line[64];
    std::snprintf(line, sizeof line, "%s %.2f", call, volume);
    recordLocked(line);
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    std::lock_guard<std::mutex> lock(m_mutex);
    recordVolumeLocked("setBackgroundMusicVolume", volume);
    // Stored as given; mixerVolume() clamps it at each use.
    m_musicVolume = volume;
    if (m_deviceOpen) {
        Mix_VolumeMusic(mixerVolume(volume));
    }
}

void AudioEngine::setEffectsVolume(float volume) {
    std::lock_guard<std::mutex> lock(m_mutex);
    recordVolumeLocked("setEffectsVolume", volume);
    m_effectsVolume = volume;
    if (m_deviceOpen) {
        // Channel -1 means every channel, so effects already sounding change too.
        Mix_Volume(-1, mixerVolume(volume));
    }
}

// Returns the mixer channel, or -1 when there is no device, the file can't be loaded or no channel
// is free.
int AudioEngine::playEffect(const std::string& file) {
    std::lock_guard<std::mutex> lock(m_mutex);
    recordLocked("playEffect " + file);
    if (!openDeviceLocked()) {
        return -1;
    }
    // A reference into the map: a new file gets a null entry, which the load below fills, so each
    // file is read from disk once.
    Mix_Chunk*& chunk = m_effects[file];
    if (chunk == nullptr) {
        chunk = Mix_LoadWAV(FileUtils::getInstance()->fullPathForFilename(file).c_str());
        if (chunk == nullptr) {
            log("AudioEngine: cannot load %s (%s)", file.c_str(), Mix_GetError());
            // Removes the null entry so the map holds only loaded sounds. The reference is dead
            // after this and must not be used.
            m_effects.erase(file);
            return -1;
        }
    }
    // Here 0 means no repeats, unlike Mix_PlayMusic, where 1 means once.
    const int channel = Mix_PlayChannel(-1, chunk, 0);
    // The volume belongs to the channel, which is known only now. The check also matters because
    // passing -1 to Mix_Volume would change every channel.
    if (channel >= 0) {
        Mix_Volume(channel, mixerVolume(m_effectsVolume));
    }
    return channel;
}

void AudioEngine::pauseAllEffects() {
    std::lock_guard<std::mutex> lock(m_mutex);
    recordLocked("pauseAllEffects");
    if (m_deviceOpen) {
        Mix_Pause(-1);
    }
}

void AudioEngine::resumeAllEffects() {
    std::lock_guard<std::mutex> lock(m_mutex);
    recordLocked("resumeAllEffects");
    if (m_deviceOpen) {
        Mix_Resume(-1);
    }
}

// False until the first play request has opened the device, and false again after end().
bool AudioEngine::hasAudioDevice() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_deviceOpen;
}

void AudioEngine::end() {
    std::lock_guard<std::mutex> lock(m_mutex);
    recordLocked("end");
    endLocked();
}

// Returns a copy made under the lock, so the caller can read it while other calls are recorded.
// end() doesn't empty the list; only clearRecordedCalls() does.
std::vector<std::string> AudioEngine::getRecordedCalls() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

void AudioEngine::clearRecordedCalls() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.clear();
}

}  // namespace engine
