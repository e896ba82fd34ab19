#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

struct _Mix_Music;
struct Mix_Chunk;

namespace engine {

// Background music and sound effects through SDL_mixer. The audio device is opened on first use;
// when there is none (SDL_AUDIODRIVER=dummy or none, no sound card) or a file cannot be loaded, the
// engine stays silent, logs once, and every call still succeeds. Files are found through
// FileUtils. Every call is recorded as a line ("playBackgroundMusic bg1.mp3 loop") for tests.
class AudioEngine {
public:
    static AudioEngine* getInstance();

    void playBackgroundMusic(const std::string& file, bool loop);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void stopBackgroundMusic();
    // True while music is playing and not paused (a silent engine keeps the asked state).
    bool isBackgroundMusicPlaying() const;
    // 0 (silent) to 1 (full); kept for music loaded later.
    void setBackgroundMusicVolume(float volume);
    // 0 to 1, for every effect, playing and to come.
    void setEffectsVolume(float volume);

    // The channel id, or -1 when silent.
    int playEffect(const std::string& file);
    void pauseAllEffects();
    void resumeAllEffects();

    // Whether the audio device is open (false: silent).
    bool hasAudioDevice() const;
    // Closes the device and frees every sound; the next call opens the device again.
    void end();

    std::vector<std::string> getRecordedCalls() const;
    void clearRecordedCalls();

    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

private:
    AudioEngine() = default;
    ~AudioEngine();
    bool openDeviceLocked();
    void endLocked();
    void recordLocked(const std::string& call);
    // "call 0.60".
    void recordVolumeLocked(const char* call, float volume);

    mutable std::mutex m_mutex;
    bool m_triedDevice = false;
    bool m_deviceOpen = false;
    _Mix_Music* m_music = nullptr;
    std::string m_musicFile;
    bool m_musicPlaying = false;
    bool m_musicPaused = false;
    std::map<std::string, Mix_Chunk*> m_effects;
    float m_musicVolume = 1.0f;
    float m_effectsVolume = 1.0f;
    std::vector<std::string> m_calls;
};

}  // namespace engine
