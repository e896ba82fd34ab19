/*
 * Answers GET and HEAD requests with files below one root folder, gzip-packed where the client
 * takes it. The constructor resolves the root; answer then turns the target into a relative path,
 * lets find resolve it to a real regular file, and takes the body from a .gz file beside it, a
 * cached packed copy or the file itself. prepare and answer share that cache through
 * compressedCopy, which takes no lock, so their calls on one object must not overlap. An unusable
 * root leaves m_realRoot empty, and path lookups then end in 404.
 */
#include "webdoor/SiteFiles.h"

#include "webdoor/ContentTypes.h"
#include "webdoor/Gzip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Owns a file descriptor and closes it on every return; copying is deleted because two owners
// would close the same number twice. A negative fd, from a failed open, is left alone.
struct Descriptor {
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor()
    {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    const int fd;
};

SiteResponse plain(int status, const char* text)
{
    SiteResponse response;
    response.status = status;
    response.body = std::string(text) + "\n";
    response.contentLength = response.body.size();
    response.headers = {{"Content-Type", "text/plain; charset=utf-8"}, {"X-Content-Type-Options", "nosniff"}};
    return response;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The percent-decoded path; nothing when an escape is broken.
std::optional<std::string> percentDecoded(const std::string& path)
{
    std::string out;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '%') {
            out += path[i];
            continue;
        }
        // An escape needs two characters after the '%': in "a%4" i is 1 and i + 2 equals the size,
        // 3, so the path is refused.
        if (i + 2 >= path.size()) {
            return std::nullopt;
        }
        const int high = hexValue(path[i + 1]);
        const int low = hexValue(path[i + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

// The path below the root that a decoded path names, without a leading '/'; nothing when a
// piece of it is "." or "..", or it holds a NUL. Browsers resolve dot pieces before they ask,
// so only a made-up request carries one.
std::optional<std::string> relativePath(const std::string& decoded)
{
    // The file calls take C strings, which would end at the NUL and name a different file from the
    // one checked here.
    if (decoded.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    std::string out;
    std::size_t start = 0;
    while (start <= decoded.size()) {
        std::size_t end = decoded.find('/', start);
        if (end == std::string::npos) {
            end = decoded.size();
        }
        const std::string piece = decoded.substr(start, end - start);
        if (piece == "." || piece == "..") {
            return std::nullopt;
        }
        // Empty pieces are skipped, so "//img//a.png" becomes "img/a.png", and "/" becomes the
        // empty text, which find takes as the root itself.
        if (!piece.empty()) {
            out += out.empty() ? piece : "/" + piece;
        }
        start = end + 1;
    }
    return out;
}

// The items of a header's comma-separated list, without the white space around them.
std::vector<std::string> listItems(const std::string& value)
{
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start < value.size()) {
        std::size_t end = value.find(',', start);
        if (end == std::string::npos) {
            end = value.size();
        }
        const std::string item = value.substr(start, end - start);
        start = end + 1;
        const std::size_t first = item.find_first_not_of(" \t");
        if (first != std::string::npos) {
            items.push_back(item.substr(first, item.find_last_not_of(" \t") - first + 1));
        }
    }
    return items;
}

bool acceptsGzip(const std::string& acceptEncoding)
{
    for (const std::string& item : listItems(acceptEncoding)) {
        std::string coding;
        std::size_t i = 0;
        while (i < item.size() && item[i] != ';' && item[i] != ' ' && item[i] != '\t') {
            coding += static_cast<char>(std::tolower(static_cast<unsigned char>(item[i++])));
        }
        if (coding != "gzip" && coding != "x-gzip" && coding != "*") {
            continue;
        }
        // "q=0" (or 0.0, 0.00, 0.000) refuses it.
        const std::size_t q = item.find("q=", i);
        // In "gzip;q=0.5" the 5 is found, so gzip counts as accepted; "gzip;q=0.000" has no digit
        // but zeros and is refused.
        const bool refused = q != std::string::npos && item.compare(q + 2, 1, "0") == 0 &&
                             item.find_first_of("123456789", q + 2) == std::string::npos;
        if (!refused) {
            return true;
        }
    }
    return false;
}

bool atLeastAsNew(const timespec& a, const timespec& b)
{
    return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec >= b.tv_nsec);
}

// Built from the size and modification time, so no content is read; the "-gz" ending keeps the
// packed and plain forms apart. A plain file of 255 bytes changed at second 16, nanosecond 1 gets
// "ff-10-1", quotes included.
std::string entityTag(std::size_t size, const timespec& modified, bool gzip)
{
    char text[96];
    std::snprintf(text, sizeof text, "\"%zx-%llx-%lx%s\"", size, static_cast<unsigned long long>(modified.tv_sec),
                  static_cast<long>(modified.tv_nsec), gzip ? "-gz" : "");
    return text;
}

// Whether an If-None-Match value names the tag (or is "*"); weak tags match too.
bool matchesTag(const std::string& ifNoneMatch, const std::string& tag)
{
    for (std::string item : listItems(ifNoneMatch)) {
        if (item.rfind("W/", 0) == 0) {
            item = item.substr(2);
        }
        if (item == "*" || item == tag) {
            return true;
        }
    }
    return false;
}

// The whole of a regular file, opened without following a last link (the path is already real).
std::optional<std::string> readFile(const std::string& path)
{
    Descriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (file.fd < 0 || ::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    std::string content(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::read(file.fd, content.data() + done, content.size() - done);
        if (n < 0) {
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    content.resize(done);
    return content;
}

} // namespace

SiteFiles::SiteFiles(std::string root) : m_root(std::move(root))
{
    // realpath allocates the text it returns, hence the std::free deleter.
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(m_root.c_str(), nullptr), &std::free);
    struct stat info {};
    if (real && ::stat(real.get(), &info) == 0 && S_ISDIR(info.st_mode)) {
        m_realRoot = real.get();
        // The closing '/' matters to the prefix test in inside: without it "/srv/web2" would pass
        // as lying below "/srv/web".
        if (m_realRoot.back() != '/') {
            m_realRoot += '/';
        }
    }
}

// Resolves links first and compares with the root afterwards, so a link that leads out of the root
// gives the empty text, as does a path that does not exist. Needs a non-empty m_realRoot, since an
// empty prefix matches every path; answer and prepare check that before they call find.
std::string SiteFiles::inside(const std::string& path) const
{
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    if (!real) {
        return {};
    }
    const std::string resolved = real.get();
    const bool isRoot = resolved + "/" == m_realRoot;
    return isRoot || resolved.compare(0, m_realRoot.size(), m_realRoot) == 0 ? resolved : std::string();
}

SiteFiles::Found SiteFiles::find(const std::string& relative) const
{
    Found found;
    std::string path = inside(m_realRoot + relative);
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0) {
        return found;
    }
    if (S_ISDIR(info.st_mode)) {
        // Goes through inside again, since index.html may itself be a link that leads out of the
        // root.
        path = inside(path + "/index.html");
        if (path.empty() || ::stat(path.c_str(), &info) != 0) {
            return found;
        }
    }
    if (!S_ISREG(info.st_mode)) {
        return found;
    }
    found.path = path;
    found.size = static_cast<std::size_t>(info.st_size);
    found.modified = info.st_mtim;
    return found;
}

// Returns a pointer into the cache, or null when the file cannot be read or packed or its packed
// form exceeds the whole limit. The caller must use the bytes before the next call, which may
// erase them. An entry is reused only while its size and modification time equal those in `file`.
const std::string* SiteFiles::compressedCopy(const Found& file)
{
    auto it = m_compressed.find(file.path);
    if (it != m_compressed.end() && it->second.size == file.size && it->second.modified.tv_sec == file.modified.tv_sec &&
        it->second.modified.tv_nsec == file.modified.tv_nsec) {
        return &it->second.bytes;
    }
    if (it != m_compressed.end()) {
        m_compressedBytes -= it->second.bytes.size();
        m_compressed.erase(it);
    }
    const std::optional<std::string> content = readFile(file.path);
    std::optional<std::string> bytes = content ? Gzip::compress(*content) : std::nullopt;
    if (!bytes || bytes->size() > kMaxCompressedCache) {
        return nullptr;
    }
    // A full cache is emptied whole. If the limit were 100, 70 kept and 40 new bytes would make
    // 110, so the 70 go and the total becomes 40.
    if (m_compressedBytes + bytes->size() > kMaxCompressedCache) {
        m_compressed.clear();
        m_compressedBytes = 0;
    }
    m_compressedBytes += bytes->size();
    Compressed& kept = m_compressed[file.path];
    kept = Compressed{file.size, file.modified, std::move(*bytes)};
    return &kept.bytes;
}

// Packs compressible files ahead of time, so that a first request need not wait for it. A file
// with a .gz beside it that is at least as new is skipped, because answer prefers that one. The
// walk ends without a report at the first directory error.
void SiteFiles::prepare()
{
    if (m_realRoot.empty()) {
        return;
    }
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(m_realRoot, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        const std::string relative = it->path().string().substr(m_realRoot.size());
        const Found file = find(relative);
        const Found beside = find(relative + ".gz");
        const bool precompressed = !beside.path.empty() && atLeastAsNew(beside.modified, file.modified);
        if (file.path.empty() || precompressed || !ContentTypes::forFile(file.path).compressible) {
            continue;
        }
        compressedCopy(file);
    }
}

SiteResponse SiteFiles::answer(const SiteRequest& request)
{
    const bool head = request.method == "HEAD";
    if (request.method != "GET" && !head) {
        SiteResponse refused = plain(405, "Method Not Allowed");
        refused.headers.emplace_back("Allow", "GET, HEAD");
        return refused;
    }
    const std::string path = request.target.substr(0, request.target.find_first_of("?#"));
    if (path.empty() || path.front() != '/') {
        return plain(400, "Bad Request");
    }
    const std::optional<std::string> decoded = percentDecoded(path);
    if (!decoded) {
        return plain(400, "Bad Request");
    }
    // The pieces are checked after decoding, so that "%2e%2e" is seen as ".." and refused.
    const std::optional<std::string> relative = relativePath(*decoded);
    if (!relative || m_realRoot.empty()) {
        return plain(404, "Not Found");
    }
    const Found file = find(*relative);
    if (file.path.empty()) {
        return plain(404, "Not Found");
    }
    const ContentType type = ContentTypes::forFile(file.path);
    const bool gzipWanted = acceptsGzip(request.acceptEncoding);
    const Found beside = find(*relative + ".gz");
    const bool precompressed = !beside.path.empty() && atLeastAsNew(beside.modified, file.modified);

    std::string body;
    bool gzip = false;
    if (gzipWanted && precompressed) {
        if (std::optional<std::string> packed = readFile(beside.path)) {
            body = std::move(*packed);
            gzip = true;
        }
    }
    // Also reached when the .gz beside the file could not be read: gzip is set only once packed
    // bytes are in hand, so each failure falls through to the next source and at last to the plain
    // file.
    if (!gzip && gzipWanted && type.compressible) {
        if (const std::string* packed = compressedCopy(file)) {
            body = *packed;
            gzip = true;
        }
    }
    if (!gzip) {
        std::optional<std::string> content = readFile(file.path);
        if (!content) {
            return plain(404, "Not Found");
        }
        body = std::move(*content);
    }
    SiteResponse response;
    const std::string tag = entityTag(file.size, file.modified, gzip);
    response.headers = {
        {"Content-Type", std::string(type.type)},
        {"Cache-Control", "no-cache"},
        {"ETag", tag},
        {"X-Content-Type-Options", "nosniff"},
    };
    // Sent with the plain form too, so that a cache between server and browser does not hand one
    // client's form to a client that asked for the other.
    if (precompressed || type.compressible) {
        response.headers.emplace_back("Vary", "Accept-Encoding");
    }
    if (gzip) {
        response.headers.emplace_back("Content-Encoding", "gzip");
    }
    if (matchesTag(request.ifNoneMatch, tag)) {
        response.status = 304;
        return response;
    }
    // HEAD reports the length that GET would send but leaves the body empty.
    response.contentLength = body.size();
    if (!head) {
        response.body = std::move(body);
    }
    return response;
}
