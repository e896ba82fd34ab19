#include "ui/HContainer.h"

#include "app/GameConfig.h"
#include "ui/VoContainer.h"

HContainer* HContainer::create()
{
    HContainer* container = new HContainer();
    if (!container->init()) {
        container->release();
        return nullptr;
    }
    container->autorelease();
    return container;
}

void HContainer::alignItemsHorizontallyWithPadding(float padding)
{
    VoContainer::alignChildrenHorizontally(this, padding);
}

void HContainer::alignItemsHorizontally()
{
    alignItemsHorizontallyWithPadding(GameConfig::Ins()->getDefaultPad());
}
