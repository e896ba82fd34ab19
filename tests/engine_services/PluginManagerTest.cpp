/*
 * Checks how the plugin manager creates, shares and destroys plugins made by registered factories.
 * A load looks up the factory by name, returns null if there is none or it yields nothing, and
 * otherwise gives the same object until it is unloaded. The manager is a singleton, so its state
 * is reset after each test.
 */
#include "engine/PluginManager.h"

#include <gtest/gtest.h>

using engine::PluginManager;

namespace {

// Reports its own destruction through a flag owned by the test, because the object can't be asked
// once it is gone. The flag has to outlive the plugin.
class FakePush : public engine::PushPlugin {
public:
    explicit FakePush(bool* destroyed) : m_destroyed(destroyed) {}
    ~FakePush() override { *m_destroyed = true; }
    std::string getPluginName() const override { return "ParseNotification"; }
    void configure(const engine::PluginParams& info) override { configured = info; }
    engine::PluginParams configured;

private:
    bool* m_destroyed;
};

class PluginManagerTest : public ::testing::Test {
protected:
    void TearDown() override { manager->reset(); }
    PluginManager* manager = PluginManager::getInstance();
};

TEST_F(PluginManagerTest, TheDesktopHasNoPlugins) {
    EXPECT_EQ(manager->loadPlugin("ParseNotification"), nullptr);
    EXPECT_EQ(manager->loadPlugin("AdsiAd"), nullptr);
    // Loads that found nothing are recorded too, in the order they were asked for.
    EXPECT_EQ(manager->getLoadRequests(), (std::vector<std::string>{"ParseNotification", "AdsiAd"}));
}

TEST_F(PluginManagerTest, ARegisteredPluginIsLoadedOnceAndAnswersTypeQueries) {
    bool destroyed = false;
    int made = 0;
    manager->registerFactory("ParseNotification", [&] {
        ++made;
        return std::make_unique<FakePush>(&destroyed);
    });
    engine::PluginProtocol* plugin = manager->loadPlugin("ParseNotification");
    ASSERT_NE(plugin, nullptr);
    // A second load must return the existing object without calling the factory again.
    EXPECT_EQ(manager->loadPlugin("ParseNotification"), plugin);
    EXPECT_EQ(made, 1);
    // Callers learn what a plugin can do by casting it, so the wrong kind has to give null.
    EXPECT_EQ(dynamic_cast<engine::AdsPlugin*>(plugin), nullptr);
    auto* push = dynamic_cast<engine::PushPlugin*>(plugin);
    ASSERT_NE(push, nullptr);
    push->configure({{"ParseAppId", "a"}, {"ParseClientKey", "b"}});
    EXPECT_EQ(static_cast<FakePush*>(push)->configured.at("ParseClientKey"), "b");

    manager->unloadPlugin("ParseNotification");
    EXPECT_TRUE(destroyed);
    // Unloading a plugin that is no longer loaded must do no harm.
    manager->unloadPlugin("ParseNotification");
    manager->unregisterFactory("ParseNotification");
    EXPECT_EQ(manager->loadPlugin("ParseNotification"), nullptr);
}

TEST_F(PluginManagerTest, AFactoryThatGivesNothingLoadsNothing) {
    // An empty pointer from a factory must come back as null, just as if no factory were
    // registered.
    manager->registerFactory("AdsiAd", [] { return std::unique_ptr<engine::PluginProtocol>(); });
    EXPECT_EQ(manager->loadPlugin("AdsiAd"), nullptr);
}

TEST_F(PluginManagerTest, ResetUnloadsAndForgetsEverything) {
    bool destroyed = false;
    // Registered under a name other than the one the plugin gives itself: the manager goes by the
    // registered name.
    manager->registerFactory("p", [&] { return std::make_unique<FakePush>(&destroyed); });
    ASSERT_NE(manager->loadPlugin("p"), nullptr);
    manager->reset();
    EXPECT_TRUE(destroyed);
    // Checked before the next load, which would be recorded again.
    EXPECT_TRUE(manager->getLoadRequests().empty());
    // Null now, since the reset also removed the factory.
    EXPECT_EQ(manager->loadPlugin("p"), nullptr);
}

}  // namespace
