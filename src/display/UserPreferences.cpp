/*
 * Keeps the player's settings in memory as fields backed by engine::UserDefault. The constructor
 * fills the fields from the store, getters then answer from them, and setters write the store
 * first and the field second, so the two stay in step. Level, speed and volume pass through a
 * normalising helper both when loaded and when set, so those fields hold only values the rest of
 * the code knows. The remote server's host and port have no field and go to the store on each
 * call.
 */
#include "display/UserPreferences.h"

#include "engine/UserDefault.h"

namespace {

// These strings are the stored names of the settings. Changing one makes a value saved under the
// old name unreachable, and the setting then falls back to its default.
const char* const kIsSinglePlayer = "isSinglePlayer";
const char* const kUserName = "username";
const char* const kNumOfOkShowed = "numOfOkShowed";
const char* const kNumTimesStartInfoShowed = "numTimesStartInfoShowed";
const char* const kProfilePicId = "profilePicId";
const char* const kComputerLevel = "computerLevel";
const char* const kSoundEffects = "soundEffects";
const char* const kMusic = "music";
const char* const kMusicVolume = "musicVolume";
const char* const kHints = "hints";
const char* const kAnimationSpeed = "animationSpeed";
const char* const kRemoteServerHost = "remoteServerHost";
const char* const kRemoteServerPort = "remoteServerPort";
// The game port of the described protocol.
constexpr int kDefaultServerPort = 5002;
// Used only when no volume is stored, on the same 0 to 100 scale that knownVolume() enforces.
constexpr int kDefaultMusicVolume = 60;

// The match is exact and case-sensitive: "master" stays "master", while "Master" or an empty
// string becomes "expert".
std::string knownLevel(const std::string& value)
{
    return value == "normal" || value == "master" ? value : "expert";
}

// Works like knownLevel(), with "normal" as the fallback: "fast" stays "fast", "quick" becomes
// "normal".
std::string knownSpeed(const std::string& value)
{
    return value == "slow" || value == "fast" ? value : "normal";
}

// Clamps to 0 to 100: -5 gives 0, 130 gives 100, and 60 passes unchanged.
int knownVolume(int value)
{
    return value < 0 ? 0 : value > 100 ? 100 : value;
}

// Stores a switch when it changes.
void storeBool(const char* key, bool value, bool& field)
{
    // The field is a reference to the caller's member, so it serves both as the old value to
    // compare with and as the place for the new one.
    if (value != field) {
        engine::UserDefault::getInstance()->setBoolForKey(key, value);
        field = value;
    }
}

}  // namespace

UserPreferences* UserPreferences::getInstance() {
    // Built on the first call, which is when the store is first read; later calls return the same
    // object.
    static UserPreferences instance;
    return &instance;
}

// The second argument of each read is the value used when the key is absent. Loading writes
// nothing back, so a default or a normalised value exists only in the field until a setter stores
// a different one.
UserPreferences::UserPreferences() {
    engine::UserDefault* store = engine::UserDefault::getInstance();
    m_isSinglePlayerPreferred = store->getBoolForKey(kIsSinglePlayer, true);
    m_userName = store->getStringForKey(kUserName, "");
    m_numOfOkShowed = store->getIntegerForKey(kNumOfOkShowed, 0);
    m_numTimesStartInfoShowed = store->getIntegerForKey(kNumTimesStartInfoShowed, 0);
    m_profilePicId = store->getIntegerForKey(kProfilePicId, -1);
    // A stored string may be one this code doesn't know, so it is normalised here as well as in
    // the setter.
    m_computerLevel = knownLevel(store->getStringForKey(kComputerLevel, "expert"));
    m_soundEffectsOn = store->getBoolForKey(kSoundEffects, true);
    m_musicOn = store->getBoolForKey(kMusic, true);
    m_musicVolume = knownVolume(store->getIntegerForKey(kMusicVolume, kDefaultMusicVolume));
    m_hintsOn = store->getBoolForKey(kHints, false);
    m_animationSpeed = knownSpeed(store->getStringForKey(kAnimationSpeed, "normal"));
}

// Builds a second object from the store and copies it over this one. The object itself stays in
// place, so pointers from getInstance() remain valid.
void UserPreferences::reload() {
    *this = UserPreferences();
}

void UserPreferences::setSoundEffectsOn(bool value) {
    storeBool(kSoundEffects, value, m_soundEffectsOn);
}

void UserPreferences::setMusicOn(bool value) {
    storeBool(kMusic, value, m_musicOn);
}

void UserPreferences::setHintsOn(bool value) {
    storeBool(kHints, value, m_hintsOn);
}

void UserPreferences::setMusicVolume(int value) {
    // Clamp before comparing: with the volume at 100, a request for 130 becomes 100 and causes no
    // write.
    const int volume = knownVolume(value);
    if (volume != m_musicVolume) {
        engine::UserDefault::getInstance()->setIntegerForKey(kMusicVolume, volume);
        m_musicVolume = volume;
    }
}

void UserPreferences::setAnimationSpeed(const std::string& value) {
    // The comparison uses the normalised speed, so an unknown word counts as no change while the
    // speed is already "normal".
    const std::string speed = knownSpeed(value);
    if (speed != m_animationSpeed) {
        engine::UserDefault::getInstance()->setStringForKey(kAnimationSpeed, speed);
        m_animationSpeed = speed;
    }
}

std::string UserPreferences::getRemoteServerHost() const {
    return engine::UserDefault::getInstance()->getStringForKey(kRemoteServerHost, "");
}

int UserPreferences::getRemoteServerPort() const {
    return engine::UserDefault::getInstance()->getIntegerForKey(kRemoteServerPort, kDefaultServerPort);
}

// Host and port are compared with the store separately, so changing one leaves the other
// untouched. Where no port is stored, passing 5002 writes nothing, because the getter already
// answers 5002 by default.
void UserPreferences::setRemoteServer(const std::string& host, int port) {
    engine::UserDefault* store = engine::UserDefault::getInstance();
    if (host != getRemoteServerHost()) {
        store->setStringForKey(kRemoteServerHost, host);
    }
    if (port != getRemoteServerPort()) {
        store->setIntegerForKey(kRemoteServerPort, port);
    }
}

// Answers from the field, so a change made directly in the store shows only after reload().
bool UserPreferences::getIsSinglePlayerPreferred() const {
    return m_isSinglePlayerPreferred;
}

std::string UserPreferences::getUserName() const {
    return m_userName;
}

int UserPreferences::getnumOfOkShowed() const {
    return m_numOfOkShowed;
}

int UserPreferences::getNumTimesStartInfoShowed() const {
    return m_numTimesStartInfoShowed;
}

int UserPreferences::getProfilePicId() const {
    return m_profilePicId;
}

void UserPreferences::setIsSinglePlayerPreferred(bool value) {
    if (value == m_isSinglePlayerPreferred) {
        return;
    }
    engine::UserDefault::getInstance()->setBoolForKey(kIsSinglePlayer, value);
    m_isSinglePlayerPreferred = value;
}

void UserPreferences::setUsername(const std::string& value) {
    if (value == m_userName) {
        return;
    }
    engine::UserDefault::getInstance()->setStringForKey(kUserName, value);
    m_userName = value;
}

// Stores the number as given; the caller works out the new count, and no range is applied.
void UserPreferences::setnumOfOkShowed(int value) {
    if (value == m_numOfOkShowed) {
        return;
    }
    engine::UserDefault::getInstance()->setIntegerForKey(kNumOfOkShowed, value);
    m_numOfOkShowed = value;
}

void UserPreferences::setNumTimesStartInfoShowed(int value) {
    if (value == m_numTimesStartInfoShowed) {
        return;
    }
    engine::UserDefault::getInstance()->setIntegerForKey(kNumTimesStartInfoShowed, value);
    m_numTimesStartInfoShowed = value;
}

void UserPreferences::setProfilePicId(int value) {
    if (value == m_profilePicId) {
        return;
    }
    engine::UserDefault::getInstance()->setIntegerForKey(kProfilePicId, value);
    m_profilePicId = value;
}

std::string UserPreferences::getComputerLevel() const {
    return m_computerLevel;
}

void UserPreferences::setComputerLevel(const std::string& value) {
    // Normalised first, so both the comparison and the stored string use one of the three known
    // levels.
    const std::string level = knownLevel(value);
    if (level == m_computerLevel) {
        return;
    }
    engine::UserDefault::getInstance()->setStringForKey(kComputerLevel, level);
    m_computerLevel = level;
}
