#include "app/MenuLayout.h"

MenuLayout MenuLayout::forArea(const engine::Size& win)
{
    const float W = win.width;
    const float H = win.height;
    MenuLayout menu;
    if (H <= W) {
        menu.column = engine::Vec2(0.5f * W, 0.5f * H);
        menu.rateUs = engine::Vec2(0.7f * W, 0.2f * H);
        menu.levelButton = engine::Vec2(0.25f * W, 0.12f * H);
        return menu;
    }
    // Upright: the column a little above the middle, the two small buttons one above the other
    // below it, all centred, within reach of a thumb.
    menu.column = engine::Vec2(0.5f * W, 0.56f * H);
    menu.rateUs = engine::Vec2(0.5f * W, 0.26f * H);
    menu.levelButton = engine::Vec2(0.5f * W, 0.15f * H);
    return menu;
}
