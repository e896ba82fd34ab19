/*
 * Checks that user preferences load from a key-value store when constructed and are written back
 * by their setters. The fixture and the preferences share one store singleton, so a test can plant
 * values before construction or look at what a setter stored. The store's flush count shows
 * whether a call wrote anything.
 */
#include "display/UserPreferences.h"
#include "engine/UserDefault.h"

#include <gtest/gtest.h>

namespace {

class UserPreferencesTest : public ::testing::Test {
protected:
    // Switching to memory gives each test an empty store; doing it again in TearDown leaves no
    // values behind for the next user of the singleton.
    void SetUp() override { store->useMemory(); }
    void TearDown() override { store->useMemory(); }
    engine::UserDefault* store = engine::UserDefault::getInstance();
};

TEST_F(UserPreferencesTest, AFreshInstallHasTheDefaults) {
    UserPreferences prefs;
    EXPECT_TRUE(prefs.getIsSinglePlayerPreferred());
    EXPECT_EQ(prefs.getUserName(), "");
    EXPECT_EQ(prefs.getnumOfOkShowed(), 0);
    EXPECT_EQ(prefs.getNumTimesStartInfoShowed(), 0);
    EXPECT_EQ(prefs.getProfilePicId(), -1);
    EXPECT_EQ(store->getFlushCount(), 0) << "loading writes nothing";
}

TEST_F(UserPreferencesTest, FieldsLoadFromTheirKeys) {
    store->setBoolForKey("isSinglePlayer", false);
    store->setStringForKey("username", "Ann");
    store->setIntegerForKey("numOfOkShowed", 4);
    store->setIntegerForKey("numTimesStartInfoShowed", 2);
    store->setIntegerForKey("profilePicId", 6);
    // The object is built after the keys are set because it reads them in its constructor.
    UserPreferences prefs;
    EXPECT_FALSE(prefs.getIsSinglePlayerPreferred());
    EXPECT_EQ(prefs.getUserName(), "Ann");
    EXPECT_EQ(prefs.getnumOfOkShowed(), 4);
    EXPECT_EQ(prefs.getNumTimesStartInfoShowed(), 2);
    EXPECT_EQ(prefs.getProfilePicId(), 6);
}

TEST_F(UserPreferencesTest, SettersWriteOnlyWhenTheValueChanges) {
    UserPreferences prefs;
    // The same-value calls rely on the defaults of an empty store, such as -1 for the picture.
    // Where a read-back passes a default, it differs from the expected value, so a missing key
    // fails the check.
    const struct {
        const char* what;
        std::function<void()> same;
        std::function<void()> changed;
        std::function<bool()> stored;
    } cases[] = {
        {"single player", [&] { prefs.setIsSinglePlayerPreferred(true); },
         [&] { prefs.setIsSinglePlayerPreferred(false); },
         [&] { return !store->getBoolForKey("isSinglePlayer", true) && !prefs.getIsSinglePlayerPreferred(); }},
        {"user name", [&] { prefs.setUsername(""); }, [&] { prefs.setUsername("Bob"); },
         [&] { return store->getStringForKey("username") == "Bob" && prefs.getUserName() == "Bob"; }},
        {"oks shown", [&] { prefs.setnumOfOkShowed(0); }, [&] { prefs.setnumOfOkShowed(1); },
         [&] { return store->getIntegerForKey("numOfOkShowed", 0) == 1 && prefs.getnumOfOkShowed() == 1; }},
        {"start info shown", [&] { prefs.setNumTimesStartInfoShowed(0); },
         [&] { prefs.setNumTimesStartInfoShowed(3); },
         [&] {
             return store->getIntegerForKey("numTimesStartInfoShowed", 0) == 3 &&
                    prefs.getNumTimesStartInfoShowed() == 3;
         }},
        {"profile picture", [&] { prefs.setProfilePicId(-1); }, [&] { prefs.setProfilePicId(2); },
         [&] { return store->getIntegerForKey("profilePicId", -1) == 2 && prefs.getProfilePicId() == 2; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The count runs on through the cases, so each is measured against its own starting value.
        int before = store->getFlushCount();
        c.same();
        EXPECT_EQ(store->getFlushCount(), before) << "the same value writes nothing";
        c.changed();
        EXPECT_EQ(store->getFlushCount(), before + 1);
        EXPECT_TRUE(c.stored());
        c.changed();
        EXPECT_EQ(store->getFlushCount(), before + 1) << "setting it again writes nothing";
    }
    // A second object over the same store stands for the next start of the program and must see
    // the values written by the first.
    UserPreferences nextRun;
    EXPECT_EQ(nextRun.getUserName(), "Bob");
    EXPECT_EQ(nextRun.getProfilePicId(), 2);
}

}  // namespace
