/*
 * Keeps one shared ads helper, set up with its plug-in and display options on the first call of
 * Ins(), while checkAndShowAds() does nothing and canAdsBeShown() answers no.
 */
#include "app/AdsHelper.h"

#include "engine/UserDefault.h"

AdsHelper* AdsHelper::Ins() {
    static AdsHelper instance;
    return &instance;
}

AdsHelper::AdsHelper() {
    engine::PluginProtocol* plugin = engine::PluginManager::getInstance()->loadPlugin("AdsiAd");
    // Null when loadPlugin() gives null or a plug-in of another kind, since dynamic_cast passes
    // null through.
    m_adsPlugin = dynamic_cast<engine::AdsPlugin*>(plugin);
    m_adsSettings["AdmobType"] = "1";
    m_adsSettings["AdmobSizeEnum"] = "1";
    m_adsSettings["FlurryAdsID"] = "Tollaven";
    m_adsSettings["FlurryAdsSize"] = "1";
}

bool AdsHelper::canAdsBeShown() const {
    return false;
}

void AdsHelper::checkAndShowAds() {}

engine::PluginParams AdsHelper::getDeveloperInfo() const {
    engine::UserDefault* store = engine::UserDefault::getInstance();
    engine::PluginParams info;
    info["AdmobID"] = store->getStringForKey("AdmobID", "");
    info["FlurryAppKey"] = store->getStringForKey("FlurryAppKey", "");
    return info;
}
