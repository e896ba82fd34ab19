#pragma once

#include "engine/Ref.h"

#include <vector>

class Popup;

// The process-wide list of the popups on screen, oldest first. Every popup goes on the running
// scene at the same z-order, so a later one is drawn above, and takes touches before, the earlier.
class PopupManager {
public:
    static constexpr int kPopupZOrder = 6000;

    static PopupManager* getInstance();

    // With a running scene: puts the popup on it and lists it. Without one, nothing is shown.
    void addPopup(Popup* popup);
    // Unlists it and takes it off the screen (its actions stop).
    void removePopup(Popup* popup);
    // Unlists every popup, leaving them on screen.
    void removeAll();
    int getNumOfActivePopups() const;
    // The listed popups, oldest (lowest) first.
    std::vector<Popup*> listed() const;
    // The back key's first use: closes the popup on top. False, and nothing done, with none.
    bool closeTopmost();
    // Lays every listed popup out again after the window changed shape.
    void relayout();

    PopupManager(const PopupManager&) = delete;
    PopupManager& operator=(const PopupManager&) = delete;

private:
    PopupManager() = default;

    // Each listed popup is kept alive while it is listed.
    std::vector<engine::RefPtr<Popup>> activePopups;
};
