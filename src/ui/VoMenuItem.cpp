/*
 * Builds a menu item around one image, loading the image first so that a failed load creates no
 * item, and shrinks the item when it is selected.
 */
#include "ui/VoMenuItem.h"

#include "engine/ActionInterval.h"
#include "ui/VoSprite.h"

VoMenuItem* VoMenuItem::create(const char* file, const Callback& callback)
{
    VoSprite* image = VoSprite::create(file);
    if (image == nullptr) {
        return nullptr;
    }
    VoMenuItem* item = new VoMenuItem();
    // One image serves as normal, selected and disabled look.
    if (!item->initWithNodes(image, nullptr, nullptr, callback)) {
        // The item is not yet autoreleased here, so the reference from new is dropped by hand.
        item->release();
        return nullptr;
    }
    item->autorelease();
    return item;
}

void VoMenuItem::selected()
{
    runAction(engine::ScaleBy::create(0.9f, 0.8f));
    engine::MenuItemSprite::selected();
}
