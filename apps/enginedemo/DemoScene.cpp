/*
 * Builds a scene that exercises the engine's nodes, from transformed sprites to a scrolling table
 * and a text box. Its pictures are computed pixel by pixel, written into SDL surfaces and turned
 * into textures. The table asks one helper node for its rows and reports touches to it, while the
 * text box reports edits to another; both helpers are children of the scene, so they live as long
 * as the widgets that call them. Widgets carry names, by which they can be found again.
 */
#include "DemoScene.h"

#include "engine/ActionInterval.h"
#include "engine/ControlButton.h"
#include "engine/DrawNode.h"
#include "engine/EditBox.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/Scale9Sprite.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/TableView.h"
#include "engine/Texture2D.h"

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>

using namespace engine;

namespace {

// Calls rgba once for each pixel and splits its 0xRRGGBBAA result into bytes: 0xC01020FF becomes
// C0, 10, 20, FF. RGBA32 means that byte order in memory on any machine. Rows are stepped by
// pitch, since SDL may pad them. Gives null if the surface cannot be made.
Texture2D* paint(int w, int h, const std::function<std::uint32_t(int, int)>& rgba)
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (s == nullptr) {
        return nullptr;
    }
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < w; ++x) {
            std::uint32_t c = rgba(x, y);
            row[x * 4 + 0] = static_cast<std::uint8_t>(c >> 24);
            row[x * 4 + 1] = static_cast<std::uint8_t>(c >> 16);
            row[x * 4 + 2] = static_cast<std::uint8_t>(c >> 8);
            row[x * 4 + 3] = static_cast<std::uint8_t>(c);
        }
    }
    return Texture2D::createWithSurface(s);
}

// A white card with a red border and a red diamond in the middle.
Texture2D* cardTexture()
{
    return paint(100, 140, [](int x, int y) -> std::uint32_t {
        if (x < 4 || y < 4 || x >= 96 || y >= 136) {
            return 0xC01020FFu;
        }
        // The centre lies between pixels 49 and 50, so both are at distance 1 and the diamond is
        // symmetric. On the middle row it reaches dx 20 (2800 + 100 = 2900), and 21 gives 3040,
        // which is outside.
        int dx = x < 50 ? 50 - x : x - 49;
        int dy = y < 70 ? 70 - y : y - 69;
        return dx * 140 + dy * 100 < 3000 ? 0xD01828FFu : 0xFFFFFFFFu;
    });
}

// A blue panel with a light 8-pixel rim, for nine-slicing.
Texture2D* panelTexture()
{
    return paint(32, 32, [](int x, int y) -> std::uint32_t {
        // Leaves a 16 x 16 middle starting at 8, the same area the callers pass as Rect(8, 8, 16,
        // 16); change both together.
        bool rim = x < 8 || y < 8 || x >= 24 || y >= 24;
        return rim ? 0xA0C0FFFFu : 0x2850C8FFu;
    });
}

class DemoRows : public Node, public TableViewDataSource, public TableViewDelegate {
public:
    static DemoRows* create()
    {
        auto* rows = new DemoRows();
        rows->autorelease();
        return rows;
    }
    Size tableCellSizeForIndex(TableView* table, ssize_t) override
    {
        return Size(table->getViewSize().width, 50.0f);
    }
    // Twelve rows of 50 make 600, more than the table's height of 260, so the rows do not fit and
    // the table scrolls.
    ssize_t numberOfCellsInTableView(TableView*) override { return 12; }
    TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) override
    {
        // A null cell means none is free for reuse, and a new one gets its children under tags 1
        // and 2, by which they are found below on each call.
        TableViewCell* cell = table->dequeueCell();
        Size size = tableCellSizeForIndex(table, idx);
        if (cell == nullptr) {
            cell = TableViewCell::create();
            cell->addChild(DrawNode::create(), 0, 1);
            Label* label = Label::create("", "Helvetica", 24);
            if (label != nullptr) {
                label->setPosition(size.width / 2.0f, size.height / 2.0f);
                cell->addChild(label, 1, 2);
            }
        }
        auto* box = static_cast<DrawNode*>(cell->getChildByTag(1));
        // A reused cell still holds its old drawing, perhaps in the other row colour, so it is
        // cleared before the new box goes in.
        box->clear();
        Color4F fill = idx % 2 == 0 ? Color4F(0.95f, 0.85f, 0.55f, 1.0f) : Color4F(0.85f, 0.65f, 0.35f, 1.0f);
        box->drawPolygon({Vec2(1, 1), Vec2(size.width - 1, 1), Vec2(size.width - 1, size.height - 1),
                          Vec2(1, size.height - 1)},
                         fill, 1.0f, Color4F(0, 0, 0, 1));
        if (auto* label = static_cast<Label*>(cell->getChildByTag(2))) {
            label->setString("Row " + std::to_string(idx));
            label->setColor(Color3B(40, 20, 0));
        }
        return cell;
    }
    void tableCellTouched(TableView*, TableViewCell* cell) override
    {
        log("demo: row %d touched", static_cast<int>(cell->getIdx()));
    }
};

class DemoBox : public Node, public EditBoxDelegate {
public:
    static DemoBox* create()
    {
        auto* box = new DemoBox();
        box->autorelease();
        return box;
    }
    void editBoxTextChanged(EditBox*, const std::string& text) override { log("demo: text %s", text.c_str()); }
    void editBoxReturn(EditBox*) override {}
};

}  // namespace

Scene* makeDemoScene(bool animate)
{
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(20, 90, 50, 255)));

    Texture2D* card = cardTexture();
    const char* captions[] = {"plain", "rotated", "scaled", "skewed", "tinted", "faded"};
    for (int i = 0; i < 6; ++i) {
        Sprite* sprite = Sprite::createWithTexture(card);
        sprite->setPosition(140.0f + 200.0f * static_cast<float>(i), 500.0f);
        sprite->setName(captions[i]);
        scene->addChild(sprite);
        if (Label* caption = Label::create(captions[i], "Helvetica", 22)) {
            caption->setPosition(140.0f + 200.0f * static_cast<float>(i), 385.0f);
            scene->addChild(caption);
        }
    }
    // These lookups use the captions as names, and their results are used at once, so a renamed
    // caption must be renamed here too.
    scene->getChildByName("rotated")->setRotation(30.0f);
    scene->getChildByName("scaled")->setScale(1.4f, 0.8f);
    scene->getChildByName("skewed")->setSkewX(25.0f);
    scene->getChildByName("tinted")->setColor(Color3B(255, 255, 0));
    scene->getChildByName("faded")->setOpacity(100);
    // A full turn every 6 seconds, repeated from the 30 degrees set above. Without it the sprite
    // stands still, so a single captured frame does not depend on time.
    if (animate) {
        scene->getChildByName("rotated")->runAction(RepeatForever::create(RotateBy::create(6.0f, 360.0f)));
    }

    if (Label* title = Label::create("Engine test scene", "Helvetica-Bold", 40)) {
        title->setPosition(640, 660);
        title->enableShadow(Size(3, -3), 0.5f, 0.7f);
        title->setName("title");
        scene->addChild(title);
    }

    Label* buttonLabel = Label::create("Press me", "Helvetica-Bold", 30);
    ControlButton* button = ControlButton::create(buttonLabel, Scale9Sprite::createWithTexture(panelTexture(),
                                                                                              Rect(8, 8, 16, 16)));
    // When no button could be made, the rest of the scene is still built.
    if (button != nullptr) {
        button->setMargins(30, 16);
        button->setPosition(190, 220);
        button->setName("button");
        button->addTargetWithActionForControlEvents([](Ref*, Control::EventType) { log("demo: button pressed"); },
                                                    Control::EventType::TOUCH_UP_INSIDE);
        scene->addChild(button);
    }

    DemoRows* rows = DemoRows::create();
    scene->addChild(rows);
    TableView* table = TableView::create(rows, Size(320, 260));
    table->setDelegate(rows);
    table->setPosition(470, 60);
    table->setName("table");
    scene->addChild(table);
    table->reloadData();

    DemoBox* watcher = DemoBox::create();
    scene->addChild(watcher);
    EditBox* box = EditBox::create(Size(360, 64), Scale9Sprite::createWithTexture(panelTexture(), Rect(8, 8, 16, 16)));
    if (box != nullptr) {
        box->setPosition(1030, 220);
        box->setFont("fonts/arial.ttf", 25);
        box->setFontColor(Color3B::RED);
        box->setPlaceHolder("Type here");
        box->setPlaceholderFontColor(Color3B::WHITE);
        box->setMaxLength(20);
        box->setDelegate(watcher);
        box->setName("box");
        scene->addChild(box);
    }
    return scene;
}
