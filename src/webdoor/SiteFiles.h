#pragma once

#include <cstddef>
#include <ctime>
#include <map>
#include <string>
#include <utility>
#include <vector>

// What the browser asked the site for.
struct SiteRequest {
    std::string method;
    // The request target as sent: a path from "/", percent-encoded, perhaps with a query.
    std::string target;
    std::string acceptEncoding;
    std::string ifNoneMatch;
};

struct SiteResponse {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    // Empty for HEAD and for answers without content.
    std::string body;
    // The length of the content, also for HEAD.
    std::size_t contentLength = 0;
};

// The browser site: the files under one folder, read-only. A target names a file by its path
// below the folder ("/" and folders give their "index.html"); nothing outside the folder can be
// named, neither with ".." (plain or percent-encoded), an encoded "/" or NUL, nor through a
// symbolic link that leads out. Files go out with their media type, and gzip-compressed for a
// browser that accepts it: from a "NAME.gz" beside the file when it is at least as new, else
// compressed here once and kept while the file is unchanged. Every file carries a validator, so
// a page reloaded offline-first by its service worker costs a 304.
//
// Used from the web door's one thread.
class SiteFiles {
public:
    // `root`: the site folder. One that does not exist answers every request with 404.
    explicit SiteFiles(std::string root);

    SiteResponse answer(const SiteRequest& request);
    // Compresses ahead every file that would be compressed on request, so the first browsers do
    // not wait for it (a site of a few megabytes takes a fraction of a second).
    void prepare();
    const std::string& root() const { return m_root; }
    // Whether the folder was there when the site was made.
    bool found() const { return !m_realRoot.empty(); }

    // The compressed copies kept stay under this many bytes in all.
    static constexpr std::size_t kMaxCompressedCache = 64 * 1024 * 1024;

private:
    struct Found {
        std::string path;
        std::size_t size = 0;
        timespec modified{};
    };
    struct Compressed {
        std::size_t size = 0;
        timespec modified{};
        std::string bytes;
    };

    // The file a decoded path names under the root, or an empty path.
    Found find(const std::string& decodedPath) const;
    // The real path when it lies inside the root; empty otherwise.
    std::string inside(const std::string& path) const;
    // The kept compressed copy of a file, made now when there is none for its present state.
    const std::string* compressedCopy(const Found& file);

    std::string m_root;
    // The root's own real path, with a trailing '/'; empty when the folder does not exist.
    std::string m_realRoot;
    std::map<std::string, Compressed> m_compressed;
    std::size_t m_compressedBytes = 0;
};
