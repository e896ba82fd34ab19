/*
 * Lays out its own children through VoContainer's static row layout, taking the default gap from
 * GameConfig.
 */
#include "ui/HContainer.h"

#include "display/GameConfig.h"
#include "ui/VoContainer.h"

HContainer* HContainer::create()
{
    return finishCreate(new HContainer());
}

void HContainer::alignItemsHorizontallyWithPadding(float padding)
{
    VoContainer::alignChildrenHorizontally(this, padding);
}

void HContainer::alignItemsHorizontally()
{
    alignItemsHorizontallyWithPadding(GameConfig::Ins()->getDefaultPad());
}
