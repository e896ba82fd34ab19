#include "screens/ProfilePicSprite.h"

#include "display/GameConfig.h"
#include "engine/Log.h"
#include "util/Random.h"
#include "util/UtilityFuncsCPP.h"

ProfilePicSprite* ProfilePicSprite::create(const char* file)
{
    auto* sprite = new ProfilePicSprite();
    if (!sprite->initWithFile(file)) {
        sprite->release();
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

bool ProfilePicSprite::initWithFile(const char* file)
{
    if (file == nullptr || *file == '\0' || !Node::init()) {
        return false;
    }
    const GameConfig* config = GameConfig::Ins();
    const std::string font = config->getFontName("GROBOLD");
    const float size = config->getAbsoluteFontSize(FONTSIZE_MEDIUM);
    m_scoreLabel = engine::Label::create("Waiting..", font, size);
    m_nameLabel = engine::Label::create("Waiting..", font, size);
    if (m_scoreLabel == nullptr || m_nameLabel == nullptr) {
        return false;
    }
    m_profilePicId = -1;
    m_picture = VoSprite::create(file);
    if (m_picture != nullptr) {
        addChild(m_picture);
    }
    addChild(m_scoreLabel);
    addChild(m_nameLabel);
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    layout();
    return true;
}

void ProfilePicSprite::layout()
{
    // A picture of 100 by 100 with labels 20 high gives a widget of 100 by 140: the score is
    // centred at 10, the picture at 70 and the name at 130.
    const engine::Size picture = m_picture != nullptr ? m_picture->getContentSize() : engine::Size(0, 0);
    const float labelHeight = m_scoreLabel->getContentSize().height;
    const engine::Size size(picture.width, picture.height + 2.0f * labelHeight);
    setContentSize(size);
    if (m_picture != nullptr) {
        m_picture->setPosition(engine::Vec2(size.width / 2.0f, size.height / 2.0f));
    }
    m_nameLabel->setPosition(
        engine::Vec2(size.width / 2.0f, size.height - m_nameLabel->getContentSize().height / 2.0f));
    m_scoreLabel->setPosition(engine::Vec2(size.width / 2.0f, labelHeight / 2.0f));
}

int ProfilePicSprite::getValidProfilePicId(int id, int avoid)
{
    const int count = GameConfig::Ins()->getNumberOfProfilePics();
    if (id >= 1 && id <= count) {
        return id;
    }
    // With no valid picture to avoid, or fewer than two to pick from, the draw is over the whole
    // range. This also keeps a count of 1 from reaching the modulo by count - 1 below, which would
    // divide by zero.
    if (avoid < 1 || avoid > count || count < 2) {
        return static_cast<int>(Random::next() % count) + 1;
    }
    // One of the others, each as likely.
    const int drawn = static_cast<int>(Random::next() % (count - 1)) + 1;
    // Closes the gap left by the avoided id. With 5 pictures and avoid 3 the draw is 1 to 4: 1 and
    // 2 stay, 3 and 4 become 4 and 5.
    return drawn < avoid ? drawn : drawn + 1;
}

std::string ProfilePicSprite::getFileForProfilePicId(int id)
{
    return "profile_pics/profile_pic" + UtilityFuncsCPP::intToString(id) + ".png";
}

void ProfilePicSprite::setProfilePicId(int id, int avoid)
{
    const int count = GameConfig::Ins()->getNumberOfProfilePics();
    const bool standIn = id < 1 || id > count;
    const bool looksLikeTheOther = standIn && avoid >= 1 && m_shownPictureId == avoid;
    if (id == m_profilePicId && !looksLikeTheOther) {
        return;
    }
    m_profilePicId = id;
    m_shownPictureId = getValidProfilePicId(id, avoid);
    const std::string file = getFileForProfilePicId(m_shownPictureId);
    // A fresh sprite, so the new image gets the same high-resolution lookup as the first one.
    VoSprite* picture = VoSprite::create(file.c_str());
    // The old sprite must leave the widget before its pointer is overwritten, or it would stay on
    // screen under the new one with nothing left to remove it by.
    if (m_picture != nullptr) {
        m_picture->removeFromParent();
    }
    m_picture = picture;
    if (m_picture == nullptr) {
        engine::log("ProfilePicSprite: cannot load %s", file.c_str());
        return;
    }
    addChild(m_picture);
    layout();
}

void ProfilePicSprite::setUserName(const std::string& name)
{
    m_nameLabel->setString(name);
}

void ProfilePicSprite::setScore(int score)
{
    m_scoreLabel->setString(UtilityFuncsCPP::intToString(score));
}
