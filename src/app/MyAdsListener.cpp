/*
 * Answers the ads plug-in's callbacks; only earned points lead to a call back into it.
 */
#include "app/MyAdsListener.h"

void MyAdsListener::onAdsResult(int, const std::string&) {}

void MyAdsListener::onPlayerGetPoints(engine::AdsPlugin* plugin, int points) {
    if (plugin != nullptr) {
        plugin->spendPoints(points);
    }
}
