/*
 * Checks how the data, configuration and web site folders are derived from the folder a program is
 * in, and that the running program finds its own folder.
 */
#include "util/ProgramPaths.h"

#include <gtest/gtest.h>

#include <unistd.h>

TEST(ProgramPaths, DataAndConfigurationFoldersOfAnInstalledProgram)
{
    struct Case {
        const char* bin;
        const char* data;
        const char* config;
    };
    // Data goes to share beside bin. Configuration goes to etc beside bin too, except when the
    // parent is usr: then etc stands next to usr, so /tmp/root/usr/bin/ gives
    // /tmp/root/etc/cribbage/. A missing final slash makes no difference.
    const Case cases[] = {
        {"/usr/bin/", "/usr/share/cribbage/", "/etc/cribbage/"},
        {"/usr/bin", "/usr/share/cribbage/", "/etc/cribbage/"},
        {"/usr/local/bin/", "/usr/local/share/cribbage/", "/usr/local/etc/cribbage/"},
        {"/opt/cribbage/bin/", "/opt/cribbage/share/cribbage/", "/opt/cribbage/etc/cribbage/"},
        // A package unpacked into a folder of its own keeps the same shape inside it.
        {"/tmp/root/usr/bin/", "/tmp/root/usr/share/cribbage/", "/tmp/root/etc/cribbage/"},
        {"/tmp/root/usr/./bin/", "/tmp/root/usr/share/cribbage/", "/tmp/root/etc/cribbage/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProgramPaths::dataFolder(c.bin), c.data) << c.bin;
        EXPECT_EQ(ProgramPaths::configFolder(c.bin), c.config) << c.bin;
    }
    EXPECT_EQ(ProgramPaths::siteFolder("/usr/bin/"), "/usr/share/cribbage-server/web/");
    EXPECT_EQ(ProgramPaths::siteFolder("/opt/cribbage/bin"), "/opt/cribbage/share/cribbage-server/web/");
}

TEST(ProgramPaths, ProgramFolderIsWhereThisTestRuns)
{
    const std::string folder = ProgramPaths::programFolder();
    // Stops the test here, since back() on an empty string is undefined.
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    // Ties the test to its binary's name: an executable called test_util must be in that folder.
    EXPECT_EQ(access((folder + "test_util").c_str(), X_OK), 0) << folder;
}
