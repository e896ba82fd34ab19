/*
 * Checks how SiteFiles turns a request (method, target, accepted encodings and the tags a client
 * already holds) into a status, headers and a body, using real files on disk. Each test gets a
 * fresh scratch folder whose site lies one level down, so the files beside it can be reached only
 * by escaping from the site. The get helper builds a new SiteFiles for each call, while the
 * revalidation test keeps one instance across its requests because it compares answers before and
 * after a file changes. Compressed bodies are unpacked with zlib and compared with the original
 * text.
 */
#include "webdoor/SiteFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Unpacks a gzip body in one inflate call. The output is capped at 1 MiB, so longer content cannot
// reach Z_STREAM_END and gives "<bad>", just as cut or damaged input does.
std::string gunzip(const std::string& packed)
{
    z_stream stream{};
    // 15 is the largest window, and adding 16 makes zlib take the gzip wrapper only, so a raw or
    // zlib-wrapped deflate body fails here instead of passing for gzip.
    if (inflateInit2(&stream, 15 + 16) != Z_OK) {
        return "<bad>";
    }
    std::string out(1 << 20, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream, Z_FINISH);
    // avail_out is the room left over: 5000 unpacked bytes leave 1043576 of 1048576, and the
    // string shrinks to 5000.
    out.resize(out.size() - stream.avail_out);
    inflateEnd(&stream);
    return result == Z_STREAM_END ? out : "<bad>";
}

// Returns the first header whose name matches exactly, case included. An absent header and an
// empty one both give an empty string.
std::string header(const SiteResponse& response, const std::string& name)
{
    for (const auto& [key, value] : response.headers) {
        if (key == name) {
            return value;
        }
    }
    return {};
}

// A site folder inside a scratch folder that also holds a secret beside it.
class SiteFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so this has to be a writable array.
        char pattern[] = "/tmp/sitefiles-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_scratch = pattern;
        m_site = m_scratch + "/site";
        ASSERT_EQ(mkdir(m_site.c_str(), 0755), 0);
        ASSERT_EQ(mkdir((m_site + "/sub").c_str(), 0755), 0);
        ASSERT_EQ(mkdir((m_scratch + "/private").c_str(), 0755), 0);
        write(m_scratch + "/secret.txt", kSecret);
        write(m_scratch + "/private/secret.txt", kSecret);
        write(m_site + "/index.html", "<html>menu</html>");
        write(m_site + "/sub/index.html", "<html>sub</html>");
        // 5000 equal letters shrink to far less than the 500 bytes the gzip test allows, so a body
        // that was not packed cannot pass there.
        write(m_site + "/app.js", std::string(5000, 'j'));
        write(m_site + "/app.wasm", std::string(5000, 'w'));
        write(m_site + "/card.png", "\x89PNG....");
        write(m_site + "/manifest.webmanifest", "{}");
        write(m_site + "/NOTES", "plain");
        // Two links lead out of the site, one to a file and one to a folder. The third is
        // relative, so it resolves within the site folder.
        ASSERT_EQ(symlink((m_scratch + "/secret.txt").c_str(), (m_site + "/leak.txt").c_str()), 0);
        ASSERT_EQ(symlink((m_scratch + "/private").c_str(), (m_site + "/private").c_str()), 0);
        ASSERT_EQ(symlink("app.js", (m_site + "/alias.js").c_str()), 0);
    }
    void TearDown() override { std::filesystem::remove_all(m_scratch); }

    static void write(const std::string& path, const std::string& content)
    {
        // The temporary stream is flushed and closed when this statement ends, so size and time on
        // disk are settled before the next request looks at them. An existing file is replaced.
        std::ofstream(path, std::ios::binary) << content;
    }
    // Sets a file's modification time `secondsAgo` into the past.
    static void age(const std::string& path, int secondsAgo)
    {
        struct stat info {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        // Counts back from the file's present time and not from now, so repeated calls add up.
        // utime sets both times, hence the access time is passed along.
        utimbuf times{info.st_atime, info.st_mtime - secondsAgo};
        ASSERT_EQ(utime(path.c_str(), &times), 0);
    }
    SiteResponse get(const std::string& target, const std::string& acceptEncoding = "", const std::string& method = "GET")
    {
        SiteFiles site(m_site);
        return site.answer({method, target, acceptEncoding, ""});
    }

    const std::string kSecret = "the secret";
    std::string m_scratch;
    std::string m_site;
};

TEST_F(SiteFilesTest, FilesGoOutWithTheirTypes)
{
    struct Case {
        std::string target;
        std::string type;
        std::string content;
    };
    // Besides plain names there are a query string, a folder with and without its slash, an
    // escaped letter (%61 is 'a', so /%61pp.wasm names app.wasm) and a name without extension,
    // which gets the general binary type.
    const std::vector<Case> cases = {
        {"/", "text/html; charset=utf-8", "<html>menu</html>"},
        {"/index.html?v=3", "text/html; charset=utf-8", "<html>menu</html>"},
        {"/sub", "text/html; charset=utf-8", "<html>sub</html>"},
        {"/sub/", "text/html; charset=utf-8", "<html>sub</html>"},
        {"/app.js", "text/javascript; charset=utf-8", std::string(5000, 'j')},
        {"/%61pp.wasm", "application/wasm", std::string(5000, 'w')},
        {"/card.png", "image/png", "\x89PNG...."},
        {"/manifest.webmanifest", "application/manifest+json", "{}"},
        {"/NOTES", "application/octet-stream", "plain"},
        // A link that stays inside the site is followed.
        {"/alias.js", "text/javascript; charset=utf-8", std::string(5000, 'j')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const SiteResponse response = get(c.target);
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(header(response, "Content-Type"), c.type);
        EXPECT_EQ(response.body, c.content);
        EXPECT_EQ(response.contentLength, c.content.size());
        EXPECT_EQ(header(response, "Content-Encoding"), "");
    }
}

TEST_F(SiteFilesTest, NothingOutsideTheSiteCanBeRead)
{
    // %2e is a dot and %2f a slash, so the same climb is tried in plain and escaped form. Others
    // use the outward links, a zero byte, absolute paths, or broken escapes such as %zz, which is
    // not hex, and %2, which is cut short.
    const std::vector<std::string> targets = {
        "/../secret.txt",
        "/sub/../../secret.txt",
        "/%2e%2e/secret.txt",
        "/%2E%2E%2Fsecret.txt",
        "/..%2fsecret.txt",
        "/sub/%2e%2e/%2e%2e/secret.txt",
        "/./../secret.txt",
        "/leak.txt",
        "/private/secret.txt",
        "/%00/../secret.txt",
        "/index.html%00.png",
        "//tmp/secret.txt",
        m_scratch + "/secret.txt",
        "http://localhost/../secret.txt",
        "../secret.txt",
        "",
        "/%zz",
        "/%2",
        "/missing.html",
    };
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        const SiteResponse response = get(target);
        // Any status but 200 will do, and the body is searched as well because an error answer has
        // one too.
        EXPECT_NE(response.status, 200);
        EXPECT_EQ(response.body.find(kSecret), std::string::npos);
    }
    // Only GET and HEAD.
    const SiteResponse posted = get("/index.html", "", "POST");
    EXPECT_EQ(posted.status, 405);
    EXPECT_EQ(header(posted, "Allow"), "GET, HEAD");
    SiteFiles nowhere(m_scratch + "/no-such-folder");
    EXPECT_EQ(nowhere.answer({"GET", "/", "", ""}).status, 404);
}

TEST_F(SiteFilesTest, ABrowserThatAcceptsGzipGetsItCompressed)
{
    // Compressed here when there is no copy beside the file.
    SiteResponse js = get("/app.js", "deflate, gzip;q=0.8, br");
    EXPECT_EQ(header(js, "Content-Encoding"), "gzip");
    // Vary keeps a cache from giving the packed body to a client that did not ask for gzip.
    EXPECT_EQ(header(js, "Vary"), "Accept-Encoding");
    EXPECT_LT(js.body.size(), 500u);
    EXPECT_EQ(js.contentLength, js.body.size());
    EXPECT_EQ(gunzip(js.body), std::string(5000, 'j'));

    // Refused, or not asked for: as it is.
    for (const char* accept : {"gzip;q=0", "identity", "", "br"}) {
        SCOPED_TRACE(accept);
        // "gzip;q=0" contains the word but refuses it, so looking for the name alone is not
        // enough.
        const SiteResponse plain = get("/app.js", accept);
        EXPECT_EQ(header(plain, "Content-Encoding"), "");
        EXPECT_EQ(plain.body, std::string(5000, 'j'));
    }
    // Pictures are compressed already.
    EXPECT_EQ(header(get("/card.png", "gzip"), "Content-Encoding"), "");

    // A compressed copy beside the file is sent as it is, unless it is older than the file.
    write(m_site + "/app.wasm.gz", "made by the build");
    // Puts the file 10 seconds back, so the copy just written is newer whatever the clock's
    // resolution.
    age(m_site + "/app.wasm", 10);
    const SiteResponse fresh = get("/app.wasm", "gzip");
    EXPECT_EQ(header(fresh, "Content-Encoding"), "gzip");
    EXPECT_EQ(header(fresh, "Content-Type"), "application/wasm");
    // This text is not gzip at all, so getting it back shows that the copy's bytes were passed on
    // untouched.
    EXPECT_EQ(fresh.body, "made by the build");
    // The copy goes back 20 seconds and the file went back 10, which leaves the copy about 10
    // seconds older and so out of date.
    age(m_site + "/app.wasm.gz", 20);
    const SiteResponse stale = get("/app.wasm", "gzip");
    EXPECT_EQ(gunzip(stale.body), std::string(5000, 'w'));
}

TEST_F(SiteFilesTest, HeadAndRevalidationSendNoContent)
{
    SiteFiles site(m_site);
    // Compressed ahead; a file changed since is compressed again.
    site.prepare();
    const SiteResponse head = site.answer({"HEAD", "/app.js", "", ""});
    EXPECT_EQ(head.status, 200);
    EXPECT_TRUE(head.body.empty());
    // No encoding was accepted, so the length is that of the plain file, as a GET would report it.
    EXPECT_EQ(head.contentLength, 5000u);

    const SiteResponse first = site.answer({"GET", "/app.js", "gzip", ""});
    const std::string tag = header(first, "ETag");
    ASSERT_FALSE(tag.empty());
    EXPECT_EQ(header(first, "Cache-Control"), "no-cache");
    // The matching tag comes second, so the whole list has to be looked through.
    const SiteResponse again = site.answer({"GET", "/app.js", "gzip", "\"other\", " + tag});
    EXPECT_EQ(again.status, 304);
    EXPECT_TRUE(again.body.empty());
    // The plain and the compressed file are told apart.
    EXPECT_EQ(site.answer({"GET", "/app.js", "", tag}).status, 200);
    // A changed file is sent again.
    write(m_site + "/app.js", std::string(6000, 'k'));
    // The old tag is sent again. The size changed from 5000 to 6000 along with the content, so the
    // change shows even if both writes got the same file time.
    const SiteResponse changed = site.answer({"GET", "/app.js", "gzip", tag});
    EXPECT_EQ(changed.status, 200);
    EXPECT_EQ(gunzip(changed.body), std::string(6000, 'k'));
}

} // namespace
