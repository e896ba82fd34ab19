#pragma once

#include "app/MyAdsListener.h"
#include "engine/PluginManager.h"

// The ads hook. Ads are configured but never shown: the screens call checkAndShowAds() at the
// moments an ad could appear, and it does nothing.
class AdsHelper {
public:
    static AdsHelper* Ins();

    // Looks up the ads plug-in "AdsiAd" and keeps it only if it is an ads plug-in.
    AdsHelper();

    bool canAdsBeShown() const;
    void checkAndShowAds();

    // The app's ids at the ad networks ("AdmobID", "FlurryAppKey"), read from the stored settings;
    // they are not handed to the plug-in while ads stay off.
    engine::PluginParams getDeveloperInfo() const;

    engine::AdsPlugin* m_adsPlugin = nullptr;
    MyAdsListener m_listener;
    // Display options of the ads: "AdmobType", "AdmobSizeEnum", "FlurryAdsID", "FlurryAdsSize".
    engine::PluginParams m_adsSettings;
    // Whether an ad is on screen; never set, since no ad is shown.
    bool m_adsShown = false;
};
