/*
 * Checks that the audio engine keeps its playing state and its list of calls the same way with a
 * device, without one and with files it can't load. The engine is a singleton, so each test first
 * picks an SDL audio driver through the fixture, which shuts the engine down and empties the list.
 * The sound is a small WAV file written into the test's own folder, and the outcomes are read from
 * the engine's queries, its recorded calls and the captured log.
 */
#include "engine/AudioEngine.h"
#include "engine/Log.h"
#include "engine_services/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using engine::AudioEngine;

namespace {

// WAV numbers are little-endian, so the low byte goes first whatever the byte order of the
// machine.
void put16(std::ofstream& out, std::uint16_t v) {
    out.put(static_cast<char>(v & 0xff)).put(static_cast<char>(v >> 8));
}

void put32(std::ofstream& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v & 0xffff));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

// A short mono 16-bit tone as a WAV file, which SDL_mixer plays as music and as an effect.
std::string writeTone(const std::string& path) {
    const std::uint32_t rate = 22050;
    // A fifth of a second: 22050 / 5 = 4410 samples.
    const std::uint32_t samples = rate / 5;
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    // The RIFF size counts what follows this field: 36 bytes of headers and 4410 * 2 = 8820 bytes
    // of sound, 8856 in all.
    put32(out, 36 + samples * 2);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);
    put16(out, 1);
    put32(out, rate);
    // Bytes per second: one channel of two-byte samples gives 44100.
    put32(out, rate * 2);
    put16(out, 2);
    put16(out, 16);
    out.write("data", 4);
    put32(out, samples * 2);
    for (std::uint32_t i = 0; i < samples; ++i) {
        // The sign flips every 25 samples, so a full wave takes 50 and the tone is 22050 / 50 =
        // 441 Hz. The cast stores -8000 as its two's complement bits, as signed 16-bit sound
        // needs.
        put16(out, static_cast<std::uint16_t>((i / 25) % 2 ? 8000 : -8000));
    }
    return path;
}

class AudioEngineTest : public ::testing::Test {
protected:
    // The engine is ended before the variable changes, so the next sound opens a device under the
    // new driver. Clearing comes last, so the test starts with an empty list.
    void useDriver(const char* driver) {
        audio->end();
        setenv("SDL_AUDIODRIVER", driver, 1);
        audio->clearRecordedCalls();
    }
    void TearDown() override {
        audio->end();
        audio->clearRecordedCalls();
    }

    AudioEngine* audio = AudioEngine::getInstance();
    TempFolder folder;
};

TEST_F(AudioEngineTest, MusicPlaysLoopsPausesAndStopsOnADevice) {
    useDriver("dummy");
    const std::string tone = writeTone(folder.path() + "tone.wav");
    // Looped, because the tone lasts only 0.2 seconds and could otherwise run out before the later
    // checks.
    audio->playBackgroundMusic(tone, true);
    ASSERT_TRUE(audio->hasAudioDevice());
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->pauseAllEffects();
    audio->resumeBackgroundMusic();
    audio->resumeAllEffects();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_GE(audio->playEffect(tone), 0);
    audio->stopBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());

    // The list has to match exactly, so the state queries made in between must not be recorded.
    const std::vector<std::string> expected = {
        "playBackgroundMusic " + tone + " loop", "pauseBackgroundMusic", "pauseAllEffects",
        "resumeBackgroundMusic", "resumeAllEffects", "playEffect " + tone, "stopBackgroundMusic"};
    EXPECT_EQ(audio->getRecordedCalls(), expected);
}

TEST_F(AudioEngineTest, NoDeviceMeansSilenceNotAnError) {
    useDriver("none");
    engine::LogCapture logs;
    const std::string tone = writeTone(folder.path() + "tone.wav");
    audio->playBackgroundMusic(tone, true);
    EXPECT_FALSE(audio->hasAudioDevice());
    EXPECT_TRUE(audio->isBackgroundMusicPlaying()) << "a silent engine keeps the asked state";
    audio->pauseBackgroundMusic();
    audio->pauseAllEffects();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    audio->resumeAllEffects();
    EXPECT_EQ(audio->playEffect(tone), -1);
    EXPECT_EQ(logs.count("AudioEngine: no audio device"), 1) << "logged once, not per call";
    // Play, pause, pause effects, resume, resume effects and the effect: calls are recorded even
    // when nothing can sound.
    EXPECT_EQ(audio->getRecordedCalls().size(), 6u);
}

TEST_F(AudioEngineTest, AMissingFileIsLoggedAndSilent) {
    useDriver("dummy");
    engine::LogCapture logs;
    audio->playBackgroundMusic(folder.path() + "missing.mp3", true);
    EXPECT_EQ(audio->playEffect(folder.path() + "missing.wav"), -1);
    // With no music loaded, pausing and resuming must do nothing that adds another load error.
    audio->pauseBackgroundMusic();
    audio->resumeBackgroundMusic();
    // One for the music and one for the effect.
    EXPECT_EQ(logs.count("AudioEngine: cannot load"), 2);
}

}  // namespace
