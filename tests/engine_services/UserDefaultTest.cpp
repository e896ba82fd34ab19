/*
 * Runs the settings store against real files in a fresh folder for each test: values are set, the
 * store is reloaded as the next run of the app would do, and both the values and the files on disk
 * are checked. The store is a single shared instance, so the fixture points it at its own folder
 * first and returns it to memory mode afterwards. Damage, interrupted saves, a held lock and an
 * unusable folder are staged with ordinary file calls or the store's test switch. The tests count
 * on a set call saving at once, without a flush.
 */
#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "engine_services/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using engine::UserDefault;

namespace {

// A missing file reads as an empty string, so comparing with text that is not empty also proves
// that the file exists.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

bool exists(const std::string& path) {
    return std::filesystem::exists(path);
}

class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        store = UserDefault::getInstance();
        store->setStopBeforeRenameForTest(false);
        store->useFolder(folder.path() + "cfg/cribbage");
        file = folder.path() + "cfg/cribbage/settings.txt";
        // Opening a file for writing does not create its parent folders, and some tests write the
        // settings file before the store has saved anything.
        std::filesystem::create_directories(folder.path() + "cfg/cribbage");
    }
    // Runs before the members are destroyed, so the shared store has left the temporary folder by
    // the time it is deleted, and the next test does not inherit the rename stop.
    void TearDown() override {
        store->setStopBeforeRenameForTest(false);
        store->useMemory();
    }

    TempFolder folder;
    UserDefault* store = nullptr;
    std::string file;
};

TEST_F(UserDefaultTest, ValuesSurviveTheNextRunAndMissingKeysGiveTheDefault) {
    EXPECT_TRUE(store->getBoolForKey("isSinglePlayer", true));
    EXPECT_EQ(store->getIntegerForKey("profilePicId", -1), -1);
    EXPECT_EQ(store->getStringForKey("username", "none"), "none");
    EXPECT_FALSE(exists(file)) << "reading alone writes nothing";

    // Tab, line breaks and backslash clash with a format of tab-separated lines and must be
    // escaped. The two-byte UTF-8 letter and the trailing space must come through unchanged.
    const std::string awkward = "tab\there\nnew line\\back\\slash\r\xc3\xa9 end ";
    store->setBoolForKey("isSinglePlayer", false);
    store->setIntegerForKey("profilePicId", -7);
    store->setIntegerForKey("big", 2147483647);
    store->setStringForKey("username", awkward);
    store->setStringForKey("key\twith\ttabs", "x");
    store->setStringForKey("empty", "");

    store->reload();
    EXPECT_FALSE(store->getBoolForKey("isSinglePlayer", true));
    EXPECT_EQ(store->getIntegerForKey("profilePicId", 0), -7);
    EXPECT_EQ(store->getIntegerForKey("big", 0), 2147483647);
    EXPECT_EQ(store->getStringForKey("username"), awkward);
    EXPECT_EQ(store->getStringForKey("key\twith\ttabs"), "x");
    // A stored empty string counts as a value, so the default is not used.
    EXPECT_EQ(store->getStringForKey("empty", "default"), "");
    EXPECT_EQ(readText(file).rfind("cribbage settings 1\n", 0), 0u);
    EXPECT_FALSE(exists(file + ".tmp"));
}

// A value can be read as another type when its text fits: the integer 1 is also the string "1" and
// true. Text that is not wholly a number, or is beyond the range of int, gives the default instead
// of a partial or clipped result.
TEST_F(UserDefaultTest, AValueOfTheWrongTypeGivesTheDefault) {
    store->setStringForKey("n", "12abc");
    store->setStringForKey("huge", "99999999999");
    store->setStringForKey("b", "yes");
    store->setIntegerForKey("one", 1);
    // The explicit length keeps the zero byte and the letters after it. A parser that stops at the
    // zero would see just 12 and accept it.
    store->setStringForKey("nul", std::string("12\0abc", 6));
    EXPECT_EQ(store->getIntegerForKey("nul", 5), 5) << "the whole value must be the number";
    EXPECT_EQ(store->getIntegerForKey("n", 5), 5);
    EXPECT_EQ(store->getIntegerForKey("huge", 5), 5);
    // Asked with both defaults, since a single call could not tell the default from a parsed
    // value.
    EXPECT_TRUE(store->getBoolForKey("b", true));
    EXPECT_FALSE(store->getBoolForKey("b", false));
    EXPECT_EQ(store->getStringForKey("one"), "1");
    EXPECT_TRUE(store->getBoolForKey("one", true));
}

TEST_F(UserDefaultTest, ACrashBetweenWriteAndRenameKeepsTheOldSettings) {
    store->setStringForKey("username", "old");
    store->setIntegerForKey("profilePicId", 3);
    const std::string before = readText(file);

    // From here a save stops once the temporary file is written. The new value is then only in
    // memory and in that file, which is why flush reports failure.
    store->setStopBeforeRenameForTest(true);
    store->setStringForKey("username", "new");
    EXPECT_TRUE(exists(file + ".tmp")) << "the temporary file is written before the rename";
    EXPECT_EQ(readText(file), before);
    EXPECT_FALSE(store->flush()) << "the change is still pending";

    // The app died there: the next run reads the old file and ignores the leftover.
    store->setStopBeforeRenameForTest(false);
    store->reload();
    EXPECT_EQ(store->getStringForKey("username"), "old");
    EXPECT_EQ(store->getIntegerForKey("profilePicId", 0), 3);

    // The next complete save clears the leftover and writes all settings, not only the changed
    // one, so profilePicId is still 3 after the reload.
    store->setStringForKey("username", "newer");
    EXPECT_FALSE(exists(file + ".tmp"));
    store->reload();
    EXPECT_EQ(store->getStringForKey("username"), "newer");
    EXPECT_EQ(store->getIntegerForKey("profilePicId", 0), 3);
}

TEST_F(UserDefaultTest, ASaveWaitsWhileAnotherCopyOfTheAppIsSaving) {
    store->setStringForKey("username", "old");
    const std::string before = readText(file);
    // There is no O_CREAT here, so the open succeeds only if the save above has already made the
    // lock file.
    int other = open((folder.path() + "cfg/cribbage/settings.lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(other, 0) << "saves take the lock file";
    // flock locks belong to the open file description, so this separate open can hold off the
    // store even though both are in one process.
    ASSERT_EQ(flock(other, LOCK_EX), 0);

    std::thread saver([this] { store->setStringForKey("username", "new"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // time for the saver to reach the lock
    EXPECT_EQ(readText(file), before);
    EXPECT_FALSE(exists(file + ".tmp")) << "the other copy's temporary file is left alone";
    // Closing the descriptor releases the lock. This has to come before the join, because the
    // saver cannot finish while the lock is held.
    close(other);
    saver.join();
    store->reload();
    EXPECT_EQ(store->getStringForKey("username"), "new");
}

TEST_F(UserDefaultTest, APendingChangeIsWrittenByFlush) {
    store->setStringForKey("a", "1");
    store->setStopBeforeRenameForTest(true);
    store->setStringForKey("a", "2");
    store->setStopBeforeRenameForTest(false);
    // The value "2" got no further than the temporary file; with the stop lifted, flush carries
    // out the pending save.
    EXPECT_TRUE(store->flush());
    store->reload();
    EXPECT_EQ(store->getStringForKey("a"), "2");
    EXPECT_TRUE(store->flush()) << "nothing pending";
}

TEST_F(UserDefaultTest, AHalfWrittenLeftoverIsNeverReadAsTheSettings) {
    store->setStringForKey("username", "kept");
    // A header and a value cut short, with no end line. The reload must neither take "gar" from it
    // nor treat it as a damaged settings file.
    writeText(file + ".tmp", "cribbage settings 1\nusername\tgar");
    store->reload();
    EXPECT_EQ(store->getStringForKey("username"), "kept");
    EXPECT_FALSE(exists(file + ".damaged"));
}

// A good file is the header line, then one line for each key with a single tab before the value,
// then the line "end". Each case breaks this in some way, and the file must be moved whole to
// ".damaged", with one log message and no value taken from it. The end line is what exposes a cut
// at a line break, where the remaining lines look complete.
TEST_F(UserDefaultTest, ADamagedFileIsSetAsideAndDefaultsAreUsed) {
    const std::string header = "cribbage settings 1\n";
    const struct {
        const char* what;
        std::string content;
    } cases[] = {
        {"empty", ""},
        {"garbage", "\x01\x02\xff binary"},
        {"no header", "username\tbob\nend\n"},
        {"other version", "cribbage settings 2\nend\n"},
        {"cut before the end line", header + "username\tbob\n"},
        {"cut mid-line", header + "username\tbo"},
        {"line without a tab", header + "username bob\nend\n"},
        {"two tabs", header + "username\tb\tob\nend\n"},
        {"bad escape", header + "username\tb\\xob\nend\n"},
        {"lines after the end", header + "end\nusername\tbob\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removed so that the copy left by the previous case cannot satisfy the check below.
        std::filesystem::remove(file + ".damaged");
        writeText(file, c.content);
        engine::LogCapture logs;
        store->reload();
        EXPECT_EQ(store->getStringForKey("username", "default"), "default");
        EXPECT_EQ(logs.count("is damaged"), 1);
        EXPECT_FALSE(exists(file));
        EXPECT_EQ(readText(file + ".damaged"), c.content);

        // Setting a file aside must not stop later saves: the store writes a new one in its place.
        store->setStringForKey("username", "fresh");
        store->reload();
        EXPECT_EQ(store->getStringForKey("username"), "fresh");
    }
}

// Cut, overwritten and inserted bytes of a good file: each load either reads it or sets it aside,
// and never reads past its data (the sanitizer build checks that).
TEST_F(UserDefaultTest, RandomlyDamagedFilesAreEitherReadOrSetAside) {
    store->setStringForKey("username", "tab\tand\\slash\nline");
    store->setIntegerForKey("profilePicId", 4);
    const std::string good = readText(file);
    // The fixed seed gives the same damage in each run, so a failing round can be repeated.
    std::mt19937 chance(7);
    // These are separators, the escape sign, letters used in escapes or the end line, and a zero
    // byte, so the damage hits the parser's special cases often. The length is given because the
    // zero byte would otherwise end the string.
    const std::string bytes("\\\t\nrnt\0e", 8);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        std::string damaged = good;
        // The rounds take turns, 100 for each kind: 0, 3, 6 cut the file, 1, 4, 7 overwrite a byte
        // and 2, 5, 8 insert one. A cut removes at least one byte, as the new size is a remainder
        // below the old one.
        switch (round % 3) {
        case 0: damaged.resize(chance() % damaged.size()); break;
        case 1: damaged[chance() % damaged.size()] = bytes[chance() % bytes.size()]; break;
        default: damaged.insert(chance() % damaged.size(), 1, bytes[chance() % bytes.size()]); break;
        }
        std::filesystem::remove(file + ".damaged");
        writeText(file, damaged);
        store->reload();
        // Both outcomes are allowed, because an overwrite may put back the same byte or just
        // change a letter inside a value. Whether the file is still there tells which one
        // happened.
        if (exists(file)) {
            EXPECT_EQ(readText(file), damaged) << "a file that was read is left as it is";
        } else {
            EXPECT_EQ(readText(file + ".damaged"), damaged);
            // A file set aside gives no values at all, not even those on lines the damage did not
            // touch.
            EXPECT_EQ(store->getIntegerForKey("profilePicId", -1), -1);
        }
    }
}

TEST_F(UserDefaultTest, WhatIsNotAPlainFileOfSensibleSizeIsSetAsideUnread) {
    const std::string header = "cribbage settings 1\n";
    const struct {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"FIFO", [&] { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }},  // reading it would block forever
        {"link to an endless device", [&] { std::filesystem::create_symlink("/dev/zero", file); }},
        {"folder", [&] { std::filesystem::create_directory(file); }},
        {"well-formed but over 1 MiB", [&] {
             // The value alone is 1,048,577 letters, one more than 1 MiB, in an otherwise correct
             // file, so only its size can be the reason for refusing it.
             writeText(file, header + "username\t" + std::string((1 << 20) + 1, 'a') + "\nend\n");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(file + ".damaged");
        c.make();
        engine::LogCapture logs;
        store->reload();
        EXPECT_EQ(store->getStringForKey("username", "default"), "default");
        EXPECT_EQ(logs.count("is damaged"), 1);
        // symlink_status looks at the name itself; plain exists would follow a link and report on
        // its target.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(file)));

        store->setStringForKey("username", "fresh");
        store->reload();
        EXPECT_EQ(store->getStringForKey("username"), "fresh");
        // The name has to be free for the next case, since mkfifo and create_symlink fail on an
        // existing one.
        std::filesystem::remove(file);
    }
}

TEST_F(UserDefaultTest, SettingsTooLargeToStoreAreKeptForTheRunOnly) {
    store->setStringForKey("username", "kept");
    const std::string before = readText(file);
    engine::LogCapture logs;
    // The value is exactly 1 MiB, so the header, key and end line take the whole file over the
    // limit.
    store->setStringForKey("huge", std::string(1 << 20, 'x'));
    EXPECT_EQ(logs.count("UserDefault: settings too large to store"), 1);
    EXPECT_EQ(store->getStringForKey("huge").size(), 1u << 20);
    EXPECT_EQ(readText(file), before);
    EXPECT_FALSE(store->flush());

    // Shrinking the value makes the settings as a whole storable again, and nothing else has been
    // lost meanwhile.
    store->setStringForKey("huge", "small again");
    EXPECT_TRUE(store->flush());
    store->reload();
    EXPECT_EQ(store->getStringForKey("huge"), "small again");
    EXPECT_EQ(store->getStringForKey("username"), "kept");
}

TEST_F(UserDefaultTest, AnUnwritableFolderKeepsTheValuesForThisRun) {
    writeText(folder.path() + "plainfile", "x");
    // A path that runs through a plain file cannot become a folder for any user, whereas
    // permission bits would not stop root.
    store->useFolder(folder.path() + "plainfile/cribbage");
    engine::LogCapture logs;
    store->setStringForKey("username", "bob");
    EXPECT_EQ(store->getStringForKey("username"), "bob");
    EXPECT_FALSE(store->flush());
    // One message comes from the set and one from the flush, as each tries to save again.
    EXPECT_EQ(logs.count("UserDefault: cannot create the folder"), 2);
}

TEST_F(UserDefaultTest, MemoryModeCountsSavesAndTouchesNoFile) {
    store->useMemory();
    EXPECT_TRUE(store->isMemoryOnly());
    EXPECT_EQ(store->getFilePath(), "");
    EXPECT_EQ(store->getFlushCount(), 0);
    store->setIntegerForKey("numOfOkShowed", 1);
    store->setIntegerForKey("numOfOkShowed", 1);
    EXPECT_EQ(store->getFlushCount(), 2) << "the store itself writes every set";
    EXPECT_TRUE(store->flush());
    EXPECT_EQ(store->getFlushCount(), 2) << "nothing was pending";
    // With no file to read from, a reload in memory mode keeps the values; only another useMemory
    // empties them.
    store->reload();
    EXPECT_EQ(store->getIntegerForKey("numOfOkShowed", 0), 1);
    store->useMemory();
    EXPECT_EQ(store->getIntegerForKey("numOfOkShowed", 0), 0) << "memory mode starts empty";
    EXPECT_FALSE(exists(file));
}

TEST(UserDefaultFolder, FollowsXdgConfigHomeElseHome) {
    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    const char* oldHome = std::getenv("HOME");
    // Copied because the later setenv and unsetenv calls may invalidate the pointers from getenv.
    std::string savedXdg = oldXdg != nullptr ? oldXdg : "";
    std::string savedHome = oldHome != nullptr ? oldHome : "";

    setenv("HOME", "/home/someone", 1);
    setenv("XDG_CONFIG_HOME", "/xdg/conf", 1);
    EXPECT_EQ(UserDefault::defaultFolder(), "/xdg/conf/cribbage/");
    // A relative path is passed over as if the variable were not set, and HOME is used.
    setenv("XDG_CONFIG_HOME", "relative/conf", 1);
    EXPECT_EQ(UserDefault::defaultFolder(), "/home/someone/.config/cribbage/");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(UserDefault::defaultFolder(), "/home/someone/.config/cribbage/");

    // No else is needed: if the variable was absent at the start, the unsetenv above has already
    // restored that.
    if (oldXdg != nullptr) {
        setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
    }
    if (oldHome != nullptr) {
        setenv("HOME", savedHome.c_str(), 1);
    } else {
        unsetenv("HOME");
    }
}

}  // namespace
