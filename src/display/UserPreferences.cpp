#include "display/UserPreferences.h"

#include "engine/UserDefault.h"

namespace {

const char* const kIsSinglePlayer = "isSinglePlayer";
const char* const kUserName = "username";
const char* const kNumOfOkShowed = "numOfOkShowed";
const char* const kNumTimesStartInfoShowed = "numTimesStartInfoShowed";
const char* const kProfilePicId = "profilePicId";
const char* const kComputerLevel = "computerLevel";

std::string knownLevel(const std::string& value)
{
    return value == "normal" || value == "master" ? value : "expert";
}

}  // namespace

UserPreferences* UserPreferences::getInstance() {
    static UserPreferences instance;
    return &instance;
}

UserPreferences::UserPreferences() {
    engine::UserDefault* store = engine::UserDefault::getInstance();
    m_isSinglePlayerPreferred = store->getBoolForKey(kIsSinglePlayer, true);
    m_userName = store->getStringForKey(kUserName, "");
    m_numOfOkShowed = store->getIntegerForKey(kNumOfOkShowed, 0);
    m_numTimesStartInfoShowed = store->getIntegerForKey(kNumTimesStartInfoShowed, 0);
    m_profilePicId = store->getIntegerForKey(kProfilePicId, -1);
    m_computerLevel = knownLevel(store->getStringForKey(kComputerLevel, "expert"));
}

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
    const std::string level = knownLevel(value);
    if (level == m_computerLevel) {
        return;
    }
    engine::UserDefault::getInstance()->setStringForKey(kComputerLevel, level);
    m_computerLevel = level;
}
