/*
 * Keeps the list of shown popups in step with the running scene: adding attaches and lists a
 * popup, removing unlists and detaches it, while removeAll changes the list alone. Each of these
 * ends by having AdsHook check the ads again. Closing the topmost popup and laying out after a
 * window change both work from this list, whose last entry is the newest.
 */
#include "ui/PopupManager.h"

#include "display/AdsHook.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "ui/Popup.h"

#include <algorithm>

PopupManager* PopupManager::getInstance()
{
    static PopupManager* instance = new PopupManager();
    return instance;
}

void PopupManager::addPopup(Popup* popup)
{
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (scene != nullptr && popup != nullptr) {
        scene->addChild(popup, kPopupZOrder);
        activePopups.emplace_back(popup);
    }
    AdsHook::checkAndShowAds();
}

void PopupManager::removePopup(Popup* popup)
{
    // Keeps the popup alive until it is off the screen, whoever held it before.
    engine::RefPtr<Popup> keep(popup);
    activePopups.erase(std::remove_if(activePopups.begin(), activePopups.end(),
                                      [popup](const engine::RefPtr<Popup>& listed) { return listed.get() == popup; }),
                       activePopups.end());
    if (popup != nullptr) {
        popup->removeFromParentAndCleanup(true);
    }
    AdsHook::checkAndShowAds();
}

std::vector<Popup*> PopupManager::listed() const
{
    std::vector<Popup*> popups;
    for (const engine::RefPtr<Popup>& popup : activePopups) {
        // These pointers own nothing, so they hold good only while something else keeps the popups
        // alive.
        popups.push_back(popup.get());
    }
    return popups;
}

void PopupManager::removeAll()
{
    activePopups.clear();
    AdsHook::checkAndShowAds();
}

void PopupManager::relayout()
{
    // A popup's relayout must not add or remove popups, since that would invalidate this loop's
    // iterators.
    for (const engine::RefPtr<Popup>& popup : activePopups) {
        popup->relayout();
    }
}

bool PopupManager::closeTopmost()
{
    if (activePopups.empty()) {
        return false;
    }
    // Kept alive through its own removal.
    engine::RefPtr<Popup> top = activePopups.back();
    top->close();
    return true;
}

int PopupManager::getNumOfActivePopups() const
{
    return static_cast<int>(activePopups.size());
}
