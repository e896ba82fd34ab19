#include "ui/PopupLayout.h"

namespace {

// 44 points on a phone 390 points wide, whose portrait area is 512 units wide.
constexpr float kFingerUnits = 58.0f;

}  // namespace

PopupLayout PopupLayout::forArea(const engine::Size& win)
{
    PopupLayout layout;
    if (win.height > win.width) {
        layout.smallestButton = kFingerUnits * win.width / 512.0f;
    }
    return layout;
}
