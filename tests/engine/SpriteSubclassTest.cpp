// Sprite.h comes first and alone among the engine's own headers: a subclass, and a look at its
// image, must compile with nothing else included.
#include "engine/Sprite.h"

#include "TestImages.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;

// A sprite that loads its own image in init(), as screens write them.
class BoardSprite : public Sprite {
public:
    static BoardSprite* create()
    {
        auto* sprite = new BoardSprite();
        if (!sprite->init()) {
            sprite->release();
            return nullptr;
        }
        sprite->autorelease();
        return sprite;
    }

    bool init() override
    {
        ++inits;
        return initWithFile("quadrants.png");
    }

    int inits = 0;
};

TEST(SpriteSubclass, InitMayLoadItsImageAndTheImageIsReadable)
{
    enginetest::useTestAssets();
    TestDriver driver;
    BoardSprite* sprite = BoardSprite::create();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->inits, 1);
    ASSERT_NE(sprite->getTexture(), nullptr);
    EXPECT_EQ(sprite->getTexture()->getPixelsWide(), 64);
    EXPECT_EQ(sprite->getContentSize(), Size(64, 64));
    driver.add(sprite)->setPosition(640, 360);
    driver.step();
    EXPECT_EQ(driver.pixelAt(Vec2(640 - 16, 360 + 16)), Color4B(255, 0, 0, 255));
}

}  // namespace
