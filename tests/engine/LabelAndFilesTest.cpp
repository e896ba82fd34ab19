/*
 * Checks text measuring, font lookup, file lookup and the drawing of text at a fractional scale,
 * using real fonts and files. The tests that need assets first switch to the test asset folder,
 * whose path ends in a slash, and names are then looked up below it. Labels are measured without
 * drawing a frame, except in the last test, which reads the drawn pixels back. Files and folders
 * that would change later lookups are removed again at the end of a test.
 */
#include "TestImages.h"

#include "engine/FileUtils.h"
#include "engine/FontCache.h"
#include "engine/Label.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <cmath>

#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace engine;

class Labels : public ::testing::Test {
protected:
    void SetUp() override { enginetest::useTestAssets(); }
};

// An empty label has no width but keeps the height of one line, so clearing a text does not
// collapse its row.
TEST_F(Labels, MeasurementIsDeterministicForEmptySpaceAndText)
{
    TestDriver driver;
    Label* empty = Label::create("", "Helvetica", 24);
    Label* space = Label::create(" ", "Helvetica", 24);
    Label* word = Label::create("Waiting..", "Helvetica", 24);
    ASSERT_TRUE(empty && space && word);
    EXPECT_EQ(empty->getContentSize().width, 0.0f);
    EXPECT_GT(empty->getContentSize().height, 20.0f);
    EXPECT_EQ(space->getContentSize().height, empty->getContentSize().height);
    EXPECT_GT(space->getContentSize().width, 0.0f);
    EXPECT_GT(word->getContentSize().width, space->getContentSize().width * 5);
    Label* again = Label::create("Waiting..", "Helvetica", 24);
    EXPECT_EQ(again->getContentSize(), word->getContentSize());
    // The size must follow the new text at once, with no frame stepped in between.
    word->setString("");
    EXPECT_EQ(word->getContentSize(), empty->getContentSize());
}

TEST_F(Labels, WrappingGrowsTheHeightAndATextAreaKeepsItsSize)
{
    TestDriver driver;
    const std::string message = "Congratulations !! You Won the game as other player has left the room.";
    Label* line = Label::create(message, "Helvetica", 28);
    // A height of 0 leaves the height free, so the text wraps at 300 and grows downwards. The
    // content width is the 300 asked for, not that of the longest line.
    Label* wrapped = Label::create(message, "Helvetica", 28, Size(300, 0));
    ASSERT_TRUE(line && wrapped);
    EXPECT_EQ(line->getLines().size(), 1u);
    EXPECT_GT(wrapped->getLines().size(), 2u);
    EXPECT_EQ(wrapped->getContentSize().width, 300.0f);
    EXPECT_GT(wrapped->getContentSize().height, 2.5f * line->getContentSize().height);
    // Joining the lines with single spaces must give back the message: a break replaces one space
    // and loses no letter.
    std::string joined;
    for (const std::string& l : wrapped->getLines()) {
        joined += (joined.empty() ? "" : " ") + l;
    }
    EXPECT_EQ(joined, message);
    // Seven lines do not fit into a height of 50, yet with both sides given the size stays as
    // asked.
    Label* area = Label::create("a\nb\nc\nd\ne\nf\ng", "Helvetica", 24, Size(200, 50), TextHAlignment::LEFT,
                                TextVAlignment::TOP);
    EXPECT_EQ(area->getContentSize(), Size(200, 50));
    // A word longer than the line is cut between characters.
    Label* longWord = Label::create("Supercalifragilisticexpialidocious", "Helvetica", 28, Size(100, 0));
    EXPECT_GT(longWord->getLines().size(), 2u);
}

TEST_F(Labels, FontNamesMapToFilesAndTheirStandIns)
{
    FontCache* fonts = FontCache::getInstance();
    for (const char* name : {"Helvetica", "Helvetica-Bold", "HelveticaNeue-Bold", "fonts/arial.ttf", "fonts/GROBOLD.ttf"}) {
        EXPECT_FALSE(fonts->resolve(name).empty()) << name;
    }
    EXPECT_TRUE(fonts->resolve("fonts/none.ttf").empty());
    std::string root = enginetest::useTestAssets();
    std::filesystem::create_directories(root + "fonts");
    // Puts a real font under the name the next lookup asks for. Helvetica was already resolved
    // above, so this also shows that an earlier answer does not hide a file added to the assets.
    std::filesystem::copy_file(fonts->resolve("Helvetica-Bold"), root + "fonts/Helvetica.ttf",
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(fonts->resolve("Helvetica"), root + "fonts/Helvetica.ttf");
    // Without this, later lookups of Helvetica would find the bold copy.
    std::filesystem::remove_all(root + "fonts");
}

TEST(Files, AssetRelativeAndAbsolutePathsAndWholeFileReads)
{
    std::string root = enginetest::useTestAssets();
    FileUtils* files = FileUtils::getInstance();
    EXPECT_EQ(files->fullPathForFilename("red.png"), root + "red.png");
    EXPECT_EQ(files->fullPathForFilename("/etc/hostname"), "/etc/hostname");
    EXPECT_TRUE(files->isFileExist("red.png"));
    EXPECT_TRUE(files->isFileExist(root + "red.png"));
    EXPECT_FALSE(files->isFileExist("nope.png"));
    // An empty name must not count as the asset folder itself, which does exist.
    EXPECT_FALSE(files->isFileExist(""));
    {
        // The block closes the stream, so the text is on disk before it is read back.
        std::ofstream out(root + "serverconfig.conf");
        out << "game_server_port=5002\n";
    }
    // Starts at a value no read returns, so the 22 (21 characters and the line end) must come from
    // the call.
    long size = -1;
    std::vector<unsigned char> data = files->getFileData("serverconfig.conf", "r", &size);
    EXPECT_EQ(size, 22);
    EXPECT_EQ(std::string(data.begin(), data.end()), "game_server_port=5002\n");
    EXPECT_EQ(files->getStringFromFile("serverconfig.conf"), "game_server_port=5002\n");
    // The size still holds 22 here; a failed read has to set it to 0.
    data = files->getFileData("missing.conf", "r", &size);
    EXPECT_TRUE(data.empty());
    EXPECT_EQ(size, 0);
    std::remove((root + "serverconfig.conf").c_str());
    files->setWritablePath(root + "writable");
    // The slash is added and the folder created by the setter, so callers can append a file name
    // directly.
    EXPECT_EQ(files->getWritablePath(), root + "writable/");
    EXPECT_TRUE(std::filesystem::is_directory(root + "writable"));
}

TEST(Files, AssetRootIsBesideTheProgramElseUnderItsInstalledPrefix)
{
    namespace fs = std::filesystem;
    // mkdtemp replaces the six X characters in place, which is why it is given the string's own
    // buffer.
    std::string pattern = (fs::temp_directory_path() / "crib-assets-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string top = pattern + "/";
    const std::string bin = top + "usr/bin/";
    const std::string beside = bin + "assets/";
    const std::string installed = top + "usr/share/cribbage/";
    fs::create_directories(bin);

    // Neither exists: the build tree's place, so a missing file is reported where it used to be.
    EXPECT_EQ(FileUtils::assetRootFor(bin), beside);
    fs::create_directories(installed);
    EXPECT_EQ(FileUtils::assetRootFor(bin), installed);
    // The same folder without its closing slash must give the same answer.
    EXPECT_EQ(FileUtils::assetRootFor(top + "usr/bin"), installed);
    // With both folders present, the one beside the program wins.
    fs::create_directories(beside);
    EXPECT_EQ(FileUtils::assetRootFor(bin), beside);
    fs::remove_all(top);
}

// Text drawn at a frame with more pixels than the window has units, by a share that is no whole
// number (a window of 585 points over a 512-unit area), keeps its last letter whole.
TEST(LabelAtAFramesScale, NoLetterIsCutAtTheRightEdge)
{
    // 585/512 is about 1.143 pixels to a unit, and 200 units become 228.5, rounded up to 229.
    TestDriver driver(Size(512, 200), Size(585, 229));
    for (const char* text : {"Change Name", "Change ProfilePic", "Computer: Expert"}) {
        SCOPED_TRACE(text);
        Label* label = driver.add(Label::create(text, "Helvetica", 43.4f));
        ASSERT_NE(label, nullptr);
        label->setPosition(256, 100);
        driver.step();
        const TestDriver::Frame frame = driver.captureFrame();
        const Size size = label->getContentSize();
        // Pixel rows count downwards, so the lower corner has the larger y and the scan below runs
        // from high.y to low.y.
        const Vec2 low = driver.director()->convertToPixels(Vec2(256 - size.width / 2, 100 - size.height / 2));
        const Vec2 high = driver.director()->convertToPixels(Vec2(256 + size.width / 2, 100 + size.height / 2));
        // The last column wholly inside the box: an edge at 500.6 gives column 499.
        const int right = static_cast<int>(std::floor(high.x)) - 1;
        auto inkIn = [&frame, &low, &high](int px) {
            for (int py = static_cast<int>(high.y); py < static_cast<int>(low.y); ++py) {
                // Only clearly bright pixels count as ink, so the faint smoothing at a letter's
                // edge does not.
                if (frame.at(px, py).r > 128) {
                    return true;
                }
            }
            return false;
        };
        // An empty last column shows that the letter ended before the edge and was not cut by it.
        EXPECT_FALSE(inkIn(right)) << "the last letter runs into the edge of its box";
        // Guards against passing because nothing was drawn or the text stopped far too early.
        // Three columns are tried, since a single one may fall into a gap.
        EXPECT_TRUE(inkIn(right - 8) || inkIn(right - 4) || inkIn(right - 2)) << "the text reaches its end";
        // Takes the text away so that the next one is not drawn over it.
        label->removeFromParent();
    }
}
