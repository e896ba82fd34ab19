/*
 * Checks the ads helper, the ads listener and the ads interface against fake plug-ins instead of a
 * real ad service. Settings and the plug-in manager are singletons that outlive a test, so the
 * fixture keeps the settings in memory and resets the manager afterwards. A test that needs a
 * plug-in registers its factory under the name AdsiAd before it constructs the helper, because the
 * helper's plug-in pointer is examined straight after construction.
 */
#include "app/AdsHelper.h"
#include "app/MyAdsListener.h"
#include "display/AdsInterface.h"
#include "engine/PluginManager.h"
#include "engine/UserDefault.h"

#include <gtest/gtest.h>

namespace {

class FakeAds : public engine::AdsPlugin {
public:
    std::string getPluginName() const override { return "AdsiAd"; }
    void configure(const engine::PluginParams&) override { ++configureCalls; }
    void setAdsListener(engine::AdsListener*) override { ++listenerCalls; }
    void spendPoints(int points) override { spent.push_back(points); }
    int configureCalls = 0;
    int listenerCalls = 0;
    std::vector<int> spent;
};

// Goes by the same name as FakeAds but is another kind of plug-in, so only the object's type can
// make the helper turn it down.
class FakePush : public engine::PushPlugin {
public:
    std::string getPluginName() const override { return "AdsiAd"; }
    void configure(const engine::PluginParams&) override {}
};

class AdsTest : public ::testing::Test {
protected:
    void SetUp() override { engine::UserDefault::getInstance()->useMemory(); }
    void TearDown() override {
        plugins->reset();
        engine::UserDefault::getInstance()->useMemory();
    }
    engine::PluginManager* plugins = engine::PluginManager::getInstance();
};

TEST_F(AdsTest, AdsAreNeverShownAndTheSettingsAreFixed) {
    AdsHelper helper;
    EXPECT_FALSE(helper.canAdsBeShown());
    helper.checkAndShowAds();
    EXPECT_FALSE(helper.m_adsShown);
    const engine::PluginParams expected = {
        {"AdmobType", "1"}, {"AdmobSizeEnum", "1"}, {"FlurryAdsID", "Tollaven"}, {"FlurryAdsSize", "1"}};
    EXPECT_EQ(helper.m_adsSettings, expected);
    // The exact one-element list also shows that neither canAdsBeShown nor checkAndShowAds asks
    // for a second load.
    EXPECT_EQ(plugins->getLoadRequests(), std::vector<std::string>{"AdsiAd"});
    EXPECT_EQ(helper.m_adsPlugin, nullptr) << "the desktop has no ads plug-in";
    EXPECT_FALSE(AdsHelper::Ins()->canAdsBeShown());
}

TEST_F(AdsTest, ThePluginIsKeptOnlyIfItIsAnAdsPlugin) {
    plugins->registerFactory("AdsiAd", [] { return std::make_unique<FakePush>(); });
    EXPECT_EQ(AdsHelper().m_adsPlugin, nullptr);

    plugins->reset();
    plugins->registerFactory("AdsiAd", [] { return std::make_unique<FakeAds>(); });
    AdsHelper helper;
    auto* ads = dynamic_cast<FakeAds*>(helper.m_adsPlugin);
    ASSERT_NE(ads, nullptr);
    EXPECT_EQ(ads->configureCalls, 0) << "nothing is handed to the plug-in while ads are off";
}

TEST_F(AdsTest, DeveloperIdsAreSettings) {
    AdsHelper helper;
    EXPECT_EQ(helper.getDeveloperInfo(), (engine::PluginParams{{"AdmobID", ""}, {"FlurryAppKey", ""}}));
    engine::UserDefault::getInstance()->setStringForKey("AdmobID", "pub-1234567890123456/1234567890");
    engine::UserDefault::getInstance()->setStringForKey("FlurryAppKey", "ABCDEFGHIJ0123456789");
    // The same helper returns the new values, so the ids have to be read at each call and not
    // copied at construction.
    EXPECT_EQ(helper.getDeveloperInfo().at("AdmobID"), "pub-1234567890123456/1234567890");
    EXPECT_EQ(helper.getDeveloperInfo().at("FlurryAppKey"), "ABCDEFGHIJ0123456789");
}

TEST_F(AdsTest, TheListenerSpendsEarnedPoints) {
    MyAdsListener listener;
    FakeAds ads;
    listener.onAdsResult(3, "anything");
    listener.onPlayerGetPoints(&ads, 25);
    // A null plug-in has to be tolerated: these 10 points go nowhere and the list keeps its single
    // 25.
    listener.onPlayerGetPoints(nullptr, 10);
    EXPECT_EQ(ads.spent, std::vector<int>{25});
}

TEST(AdsInterface, AllowsAdsUnlessOverridden) {
    struct Plain : AdsInterface {};
    struct NoAds : AdsInterface {
        bool canAdsBeShown() override { return false; }
    };
    Plain plain;
    NoAds noAds;
    // Calling through base pointers shows that the override is reached by virtual dispatch.
    AdsInterface* p = &plain;
    AdsInterface* n = &noAds;
    EXPECT_TRUE(p->canAdsBeShown());
    EXPECT_FALSE(n->canAdsBeShown());
}

}  // namespace
