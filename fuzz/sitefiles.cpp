// Asks a small site for arbitrary request targets with arbitrary encodings: whatever the target,
// the answer never holds the file kept beside the site, only a status the site gives, and a 200
// only for a file of the site.
#include "webdoor/SiteFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const char* const kSecret = "kept outside the site";
std::string g_scratch;
std::string g_site;

void removeScratch()
{
    std::error_code ignored;
    std::filesystem::remove_all(g_scratch, ignored);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char pattern[] = "/tmp/fuzz-site-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::abort();
    }
    const std::string scratch = pattern;
    g_scratch = scratch;
    std::atexit(removeScratch);
    g_site = scratch + "/site";
    mkdir(g_site.c_str(), 0755);
    mkdir((g_site + "/sub").c_str(), 0755);
    std::ofstream(scratch + "/secret.txt") << kSecret;
    std::ofstream(g_site + "/index.html") << "menu";
    std::ofstream(g_site + "/sub/app.js") << "code";
    symlink((scratch + "/secret.txt").c_str(), (g_site + "/sub/leak.txt").c_str());
    symlink(scratch.c_str(), (g_site + "/up").c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SiteFiles site(g_site);
    const std::string input(reinterpret_cast<const char*>(data), size);
    // The first byte picks the method and whether gzip is accepted; the rest is the target.
    const unsigned char pick = input.empty() ? 0 : static_cast<unsigned char>(input[0]);
    const std::string target = input.empty() ? std::string() : input.substr(1);
    const SiteResponse answer = site.answer({pick & 1 ? "HEAD" : "GET", target, pick & 2 ? "gzip" : "", ""});
    if (answer.body.find(kSecret) != std::string::npos) {
        std::abort();
    }
    const int status = answer.status;
    if (status != 200 && status != 304 && status != 400 && status != 404) {
        std::abort();
    }
    return 0;
}
