#pragma once

#include <string>

// The user's stored settings, loaded from the engine's stored settings when made. Each setter writes
// only when the value changes. UI thread only.
class UserPreferences {
public:
    static UserPreferences* getInstance();

    // Loads every field from engine::UserDefault.
    UserPreferences();
    // Loads every field again, for a store that was replaced (tests start each from a fresh one).
    void reload();

    bool getIsSinglePlayerPreferred() const;
    std::string getUserName() const;
    int getnumOfOkShowed() const;
    int getNumTimesStartInfoShowed() const;
    int getProfilePicId() const;
    // How the computer plays in games on the app's own server: "normal", "expert" (the default) or
    // "master".
    std::string getComputerLevel() const;

    void setIsSinglePlayerPreferred(bool value);
    void setUsername(const std::string& value);
    void setnumOfOkShowed(int value);
    void setNumTimesStartInfoShowed(int value);
    void setProfilePicId(int value);
    // Anything but "normal" is stored as "expert".
    void setComputerLevel(const std::string& value);

    // The settings screen's switches. Sound effects and music are on, the music at 60 of 100, hints
    // off and animations at "normal" speed until the player says otherwise.
    bool getSoundEffectsOn() const { return m_soundEffectsOn; }
    bool getMusicOn() const { return m_musicOn; }
    int getMusicVolume() const { return m_musicVolume; }
    bool getHintsOn() const { return m_hintsOn; }
    // "slow", "normal" or "fast".
    std::string getAnimationSpeed() const { return m_animationSpeed; }
    void setSoundEffectsOn(bool value);
    void setMusicOn(bool value);
    // Kept within 0 to 100.
    void setMusicVolume(int value);
    void setHintsOn(bool value);
    // Anything else is stored as "normal".
    void setAnimationSpeed(const std::string& value);

    // The online server: its host name ("" for none, so every game is the device's own) and port,
    // read from the store each time (a launcher may set them beside the app).
    std::string getRemoteServerHost() const;
    int getRemoteServerPort() const;
    // The caller checks them first (see ServerAddressCheck).
    void setRemoteServer(const std::string& host, int port);

private:
    bool m_isSinglePlayerPreferred;
    std::string m_userName;
    int m_numOfOkShowed;
    int m_numTimesStartInfoShowed;
    // -1: no picture chosen.
    int m_profilePicId;
    std::string m_computerLevel;
    bool m_soundEffectsOn;
    bool m_musicOn;
    int m_musicVolume;
    bool m_hintsOn;
    std::string m_animationSpeed;
};
