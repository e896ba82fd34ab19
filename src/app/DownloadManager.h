#pragma once

#include "engine/HttpClient.h"

#include <string>

// The download hook: fetches the image whose address is the stored setting "DownloadImageURL" and
// keeps it as "image.png" in the writable folder. Nothing starts a download yet.
class DownloadManager {
public:
    static void addDownloadPath(const std::string& path);
    // The path is not used: the address is the setting.
    static void downloadFile(const std::string& path);
    static void onHttpRequestCompleted(engine::HttpClient* client, const engine::HttpResponse* response);
};
