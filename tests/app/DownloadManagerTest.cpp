/*
 * Drives the image download through the shared HTTP client, mostly with canned answers and once
 * against a local test server. A test starts a download, steps the director and only then reads
 * image.png from the writable folder. The fixture sends settings and files to throwaway places and
 * takes the fake responder away again.
 */
#include "app/DownloadManager.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "engine_services/TempFolder.h"
#include "engine_services/TestHttpServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Binary mode brings zero bytes and line ends back unchanged. A file that cannot be opened gives
// an empty string, so a missing image shows up as a mismatch.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class DownloadManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::UserDefault::getInstance()->useMemory();
        engine::FileUtils::getInstance()->setWritablePath(folder.path());
        image = folder.path() + "image.png";
    }
    void TearDown() override {
        // The client outlives the test, and a responder left in place would also answer the
        // request meant for the real server.
        http->setFakeResponder(nullptr);
        engine::UserDefault::getInstance()->useMemory();
    }
    void answerWith(int status, const std::string& body) {
        // Status and body are captured by copy because the responder runs after this method has
        // returned. Only 200 counts as success.
        http->setFakeResponder([status, body](const engine::HttpRequest&) {
            engine::HttpResponse response;
            response.statusCode = status;
            response.succeeded = status == 200;
            response.body.assign(body.begin(), body.end());
            return response;
        });
    }

    TempFolder folder;
    std::string image;
    engine::HttpClient* http = engine::HttpClient::getInstance();
};

TEST_F(DownloadManagerTest, FetchesTheSetAddressIntoTheWritableFolder) {
    engine::UserDefault::getInstance()->setStringForKey("DownloadImageURL", "http://pictures.invalid/p.png");
    answerWith(200, std::string("\x89PNG\0data", 9));
    // The shared client may already hold requests of earlier tests, so the count is compared with
    // this starting value.
    size_t before = http->getRecordedRequests().size();
    engine::LogCapture logs;
    DownloadManager::addDownloadPath("ignored/path");
    engine::Director::getInstance()->step(0.05f);

    auto requests = http->getRecordedRequests();
    ASSERT_EQ(requests.size(), before + 1);
    EXPECT_EQ(requests.back().url, "http://pictures.invalid/p.png");
    EXPECT_EQ(requests.back().tag, "DELETE test2");
    EXPECT_EQ(readText(image), std::string("\x89PNG\0data", 9));
    EXPECT_EQ(logs.lines(), std::vector<std::string>{"DELETE test2 completed"});

    answerWith(200, "second");
    DownloadManager::downloadFile("");
    engine::Director::getInstance()->step(0.05f);
    EXPECT_EQ(readText(image), "second") << "a newer download replaces the older image";
}

TEST_F(DownloadManagerTest, AFailedAnswerKeepsTheOlderImage) {
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // download starts.
    std::ofstream(image) << "good image";
    answerWith(404, "<html>not found</html>");
    engine::LogCapture logs;
    DownloadManager::downloadFile("x");
    engine::Director::getInstance()->step(0.05f);
    EXPECT_EQ(readText(image), "good image");
    // The line marks the end of the request, not its success: a 404 is logged as well.
    EXPECT_EQ(logs.count("DELETE test2 completed"), 1);
}

TEST_F(DownloadManagerTest, CompletionEdgeCases) {
    engine::LogCapture logs;
    DownloadManager::onHttpRequestCompleted(nullptr, nullptr);
    engine::HttpResponse untagged;
    untagged.succeeded = true;
    untagged.body = {'x'};
    DownloadManager::onHttpRequestCompleted(nullptr, &untagged);
    EXPECT_EQ(readText(image), "x");
    EXPECT_TRUE(logs.lines().empty()) << "no tag, no log line";

    // This folder was never created, so the image cannot be opened for writing there.
    engine::FileUtils::getInstance()->setWritablePath(folder.path() + "missing/folder");
    untagged.request.tag = "t";
    DownloadManager::onHttpRequestCompleted(nullptr, &untagged);
    EXPECT_EQ(logs.lines(), std::vector<std::string>{"t completed"}) << "an unopenable file is skipped";
}

TEST_F(DownloadManagerTest, DownloadsOverRealHttp) {
    TestHttpServer server;
    ASSERT_NE(server.port(), 0);
    server.answer("/image.png", 200, "real bytes");
    engine::UserDefault::getInstance()->setStringForKey("DownloadImageURL", server.url("/image.png"));
    DownloadManager::downloadFile("");
    // The transfer has to be finished before the single step below, which would otherwise have
    // nothing to deliver.
    ASSERT_TRUE(http->waitUntilIdle(10000));
    engine::Director::getInstance()->step(0.05f);
    EXPECT_EQ(readText(image), "real bytes");
}

}  // namespace
