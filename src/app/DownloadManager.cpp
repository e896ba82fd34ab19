/*
 * Fetches one image over HTTP and writes it to the writable folder. Control goes from
 * addDownloadPath() to downloadFile(), which starts the request, and comes back in
 * onHttpRequestCompleted() with the response. The methods are static and keep nothing in memory
 * between calls; a later successful answer replaces the same image.png.
 */
#include "app/DownloadManager.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"

#include <cstdio>

void DownloadManager::addDownloadPath(const std::string& path) {
    std::string copy = path;
    downloadFile(copy);
}

void DownloadManager::downloadFile(const std::string&) {
    std::string url = engine::UserDefault::getInstance()->getStringForKey("DownloadImageURL", "");
    engine::HttpClient::getInstance()->get(url, "DELETE test2", &DownloadManager::onHttpRequestCompleted);
}

void DownloadManager::onHttpRequestCompleted(engine::HttpClient*, const engine::HttpResponse* response) {
    if (response == nullptr) {
        return;
    }
    // An error page or a broken-off answer must not replace the image kept from before.
    if (response->succeeded) {
        std::string path = engine::FileUtils::getInstance()->getWritablePath() + "image.png";
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file != nullptr) {
            if (!response->body.empty()) {
                std::fwrite(response->body.data(), 1, response->body.size(), file);
            }
            std::fclose(file);
        }
    }
    // Failed requests are logged as completed too, as long as they carry a tag.
    if (!response->request.tag.empty()) {
        engine::log("%s completed", response->request.tag.c_str());
    }
}
