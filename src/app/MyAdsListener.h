#pragma once

#include "engine/PluginManager.h"

#include <string>

// Hears the ads plug-in: results are ignored, points earned are spent at once.
class MyAdsListener : public engine::AdsListener {
public:
    void onAdsResult(int code, const std::string& message) override;
    void onPlayerGetPoints(engine::AdsPlugin* plugin, int points) override;
};
