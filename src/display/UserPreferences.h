#pragma once

#include <string>

// The user's stored settings, loaded from the engine's stored settings when made. Each setter writes
// only when the value changes. UI thread only.
class UserPreferences {
public:
    static UserPreferences* getInstance();

    // Loads every field from engine::UserDefault.
    UserPreferences();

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

private:
    bool m_isSinglePlayerPreferred;
    std::string m_userName;
    int m_numOfOkShowed;
    int m_numTimesStartInfoShowed;
    // -1: no picture chosen.
    int m_profilePicId;
    std::string m_computerLevel;
};
