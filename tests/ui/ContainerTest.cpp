/*
 * Checks where the containers place their children when they line them up in a column or a row
 * centred on the container's own origin. The tests add children through one helper, call an align
 * method and compare the positions, which are the children's centres.
 */
#include "UiTestSupport.h"

#include "ui/HContainer.h"
#include "ui/VoContainer.h"

namespace {

using engine::Node;
using engine::Size;
using uitest::UiTest;

using ContainerTest = UiTest;

Node* child(Node* parent, const Size& size, float scale = 1.0f)
{
    Node* node = Node::create();
    node->setContentSize(size);
    node->setScale(scale);
    parent->addChild(node);
    return node;
}

TEST_F(ContainerTest, VerticalColumnIsCentredFirstChildOnTop)
{
    VoContainer* box = VoContainer::create();
    Node* a = child(box, Size(5.0f, 10.0f));
    Node* b = child(box, Size(5.0f, 20.0f));
    Node* c = child(box, Size(5.0f, 30.0f));
    // The heights 10, 20 and 30 and two gaps of 5 make 70, so the column runs from 35 down to -35.
    // The first child fills 35 to 25, which puts its centre at 30.
    box->alignItemsVerticallyWithPadding(5.0f);
    EXPECT_EQ(a->getPosition(), engine::Vec2(0.0f, 30.0f));
    EXPECT_EQ(b->getPosition(), engine::Vec2(0.0f, 10.0f));
    EXPECT_EQ(c->getPosition(), engine::Vec2(0.0f, -20.0f));

    // Scale counts: a child of height 10 at scale 2 takes 20.
    a->setScale(2.0f);
    box->alignItemsVerticallyWithPadding(0.0f);
    EXPECT_FLOAT_EQ(a->getPositionY(), 35.0f - 10.0f);
    EXPECT_FLOAT_EQ(b->getPositionY(), 15.0f - 10.0f);
    EXPECT_FLOAT_EQ(c->getPositionY(), -5.0f - 15.0f);
}

TEST_F(ContainerTest, HorizontalRowIsCentredFirstChildAtTheLeft)
{
    VoContainer* box = VoContainer::create();
    Node* a = child(box, Size(10.0f, 1.0f));
    Node* b = child(box, Size(20.0f, 1.0f), 0.5f);
    Node* c = child(box, Size(30.0f, 1.0f));
    box->alignItemsHorizontallyWithPadding(5.0f);
    // Widths 10, 10, 30 and two gaps of 5: 60 wide, from -30 to 30.
    EXPECT_EQ(a->getPosition(), engine::Vec2(-25.0f, 0.0f));
    EXPECT_EQ(b->getPosition(), engine::Vec2(-10.0f, 0.0f));
    EXPECT_EQ(c->getPosition(), engine::Vec2(15.0f, 0.0f));

    VoContainer* empty = VoContainer::create();
    // With no children there is nothing to measure, and both align methods must cope with that.
    empty->alignItemsHorizontallyWithPadding(5.0f);
    empty->alignItemsVerticallyWithPadding(5.0f);
    EXPECT_TRUE(empty->getChildren().empty());
}

TEST_F(ContainerTest, HContainerUsesTheStandardGapByDefault)
{
    HContainer* row = HContainer::create();
    Node* a = child(row, Size(100.0f, 1.0f));
    Node* b = child(row, Size(100.0f, 1.0f));
    row->alignItemsHorizontally();
    // The default gap grows with H: an H of 640 would give 10 and put the two centres at -55 and
    // 55.
    const float pad = H * 5.0f / 320.0f;
    EXPECT_FLOAT_EQ(a->getPositionX(), -pad / 2.0f - 50.0f);
    EXPECT_FLOAT_EQ(b->getPositionX(), pad / 2.0f + 50.0f);
    // An explicit gap replaces the default one, so at 0 the two children meet at the origin.
    row->alignItemsHorizontallyWithPadding(0.0f);
    EXPECT_FLOAT_EQ(a->getPositionX(), -50.0f);
    EXPECT_FLOAT_EQ(b->getPositionX(), 50.0f);
}

}  // namespace
