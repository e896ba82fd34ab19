#pragma once

#include <functional>

// The ads check that the popups and the card table make at the moments an ad could appear. The
// app installs its ads helper's check at launch; until then, and after an empty check is
// installed, the check does nothing, as when no ads are shown. UI thread only.
class AdsHook {
public:
    using Check = std::function<void()>;

    // Replaces the installed check; an empty one removes it.
    static void install(Check check);
    static bool isInstalled();
    // Runs the installed check, if any.
    static void checkAndShowAds();
};
