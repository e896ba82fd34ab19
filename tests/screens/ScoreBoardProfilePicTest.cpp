/*
 * Checks a profile picture with its name and score labels on an offscreen screen. Tests that need
 * a sprite add it to the driver and read its children, texts and positions back through the
 * getters. They cover the layout, file names that give no picture, the choice of a valid picture
 * id, and when a change of id replaces the picture. Some tests step a few frames last, so the node
 * is run in that state and not only inspected.
 */
#include "ScreenTestFixture.h"

#include "display/GameConfig.h"
#include "screens/ProfilePicSprite.h"
#include "util/Random.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

using engine::Vec2;

class ProfilePicSpriteTest : public ScreenTestFixture {
protected:
    void SetUp() override
    {
        openScreens();
    }
    void TearDown() override
    {
        closeScreens();
    }

    ProfilePicSprite* make()
    {
        ProfilePicSprite* pic = driver->add(ProfilePicSprite::create("profile_pics/profile_pic0.png"));
        // ASSERT_NE cannot be used in a function that returns a value, so a null is only recorded
        // here and each caller asserts the pointer again before using it.
        EXPECT_NE(pic, nullptr);
        return pic;
    }

};

TEST_F(ProfilePicSpriteTest, PictureInTheMiddleNameAboveScoreBelowAnchoredAtTheCentre)
{
    ProfilePicSprite* pic = make();
    ASSERT_NE(pic, nullptr);
    ASSERT_NE(pic->getPicture(), nullptr);
    EXPECT_EQ(pic->getProfilePicId(), -1);
    EXPECT_EQ(pic->getNameLabel()->getString(), "Waiting..");
    EXPECT_EQ(pic->getScoreLabel()->getString(), "Waiting..");
    EXPECT_EQ(pic->getScoreLabel()->getFontName(), "fonts/GROBOLD.ttf");
    EXPECT_FLOAT_EQ(pic->getScoreLabel()->getFontSize(), GameConfig::Ins()->getAbsoluteFontSize(FONTSIZE_MEDIUM));

    const engine::Size picture = pic->getPicture()->getContentSize();
    const float labelHeight = pic->getScoreLabel()->getContentSize().height;
    ASSERT_GT(picture.width, 0.0f);
    ASSERT_GT(labelHeight, 0.0f);
    EXPECT_FLOAT_EQ(pic->getContentSize().width, picture.width);
    // One label height is kept above the picture and one below: a picture 100 high with labels 20
    // high gives 140, the name centred at 130, the picture at 70 and the score at 10.
    EXPECT_FLOAT_EQ(pic->getContentSize().height, picture.height + 2 * labelHeight);
    EXPECT_EQ(pic->getAnchorPoint(), Vec2(0.5f, 0.5f));
    const float h = pic->getContentSize().height;
    EXPECT_EQ(pic->getPicture()->getPosition(), Vec2(picture.width / 2, h / 2));
    EXPECT_EQ(pic->getNameLabel()->getPosition(), Vec2(picture.width / 2, h - labelHeight / 2));
    EXPECT_EQ(pic->getScoreLabel()->getPosition(), Vec2(picture.width / 2, labelHeight / 2));
}

TEST_F(ProfilePicSpriteTest, EmptyFileNameMakesNoneAndAMissingImageStillGivesLabels)
{
    EXPECT_EQ(ProfilePicSprite::create(""), nullptr);
    EXPECT_EQ(ProfilePicSprite::create(nullptr), nullptr);
    ProfilePicSprite* missing = driver->add(ProfilePicSprite::create("profile_pics/no_such_picture.png"));
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getPicture(), nullptr);
    EXPECT_FLOAT_EQ(missing->getContentSize().height, 2 * missing->getScoreLabel()->getContentSize().height);
    missing->setScore(3);
    driver->step(2);
}

TEST_F(ProfilePicSpriteTest, ValidIdsStayAndOthersBecomeARandomPicture)
{
    for (int id = 1; id <= 7; ++id) {
        EXPECT_EQ(ProfilePicSprite::getValidProfilePicId(id), id);
    }
    std::set<int> seen;
    // These ids lie on both sides of 1 to 7. Their 200 results go into one set, and more than
    // three different values there rule out a single fixed fallback.
    for (int id : {0, -1, 8, 1000, -7}) {
        for (int i = 0; i < 40; ++i) {
            const int valid = ProfilePicSprite::getValidProfilePicId(id);
            EXPECT_GE(valid, 1);
            EXPECT_LE(valid, 7);
            seen.insert(valid);
        }
    }
    EXPECT_GT(seen.size(), 3u);
    EXPECT_EQ(ProfilePicSprite::getFileForProfilePicId(3), "profile_pics/profile_pic3.png");
}

TEST_F(ProfilePicSpriteTest, AnIdChangeSwapsThePictureOnceAndMinusOneKeepsThePlaceholder)
{
    ProfilePicSprite* pic = make();
    ASSERT_NE(pic, nullptr);
    VoSprite* placeholder = pic->getPicture();
    // The sprite starts with id -1, so this is no change and the same child must remain.
    pic->setProfilePicId(-1);
    EXPECT_EQ(pic->getPicture(), placeholder);

    pic->setProfilePicId(3);
    VoSprite* third = pic->getPicture();
    ASSERT_NE(third, nullptr);
    EXPECT_NE(third, placeholder);
    EXPECT_EQ(third->getParent(), pic);
    EXPECT_EQ(pic->getProfilePicId(), 3);
    pic->setProfilePicId(3);
    EXPECT_EQ(pic->getPicture(), third);

    // A computer player's 0 picks one random picture per change of id, not per call.
    Random::seed(11);
    pic->setProfilePicId(0);
    VoSprite* random = pic->getPicture();
    pic->setProfilePicId(0);
    EXPECT_EQ(pic->getPicture(), random);
    // Picture, name and score: a swap that left the old picture attached would count more.
    EXPECT_EQ(pic->getChildrenCount(), 3u);
    driver->step(2);
}

TEST_F(ProfilePicSpriteTest, NameAndScoreGoToTheirLabels)
{
    ProfilePicSprite* pic = make();
    ASSERT_NE(pic, nullptr);
    pic->setUserName("Alice");
    pic->setScore(121);
    EXPECT_EQ(pic->getNameLabel()->getString(), "Alice");
    EXPECT_EQ(pic->getScoreLabel()->getString(), "121");
    pic->setScore(-3);
    EXPECT_EQ(pic->getScoreLabel()->getString(), "-3");
}

}  // namespace
