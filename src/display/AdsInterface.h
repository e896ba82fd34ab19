#pragma once

// Mixed into anything that may show ads above itself.
class AdsInterface {
public:
    virtual ~AdsInterface() = default;
    virtual bool canAdsBeShown() { return true; }
};
