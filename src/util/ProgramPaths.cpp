/*
 * Works out each installed folder from the program's own folder by path arithmetic alone.
 * programFolder reads the running program's link, and its result can serve as the binFolder of the
 * other three. These share prefixOf to step up to the prefix and withSlash to end the text; none
 * of them checks that the folder exists.
 */
#include "util/ProgramPaths.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string withSlash(const fs::path& path)
{
    std::string text = path.string();
    if (text.empty() || text.back() != '/') {
        text += '/';
    }
    return text;
}

// The installation prefix of a program in `binFolder`: the folder above it.
fs::path prefixOf(const std::string& binFolder)
{
    fs::path bin = fs::path(binFolder).lexically_normal();
    // A trailing slash leaves an empty last piece, so "/usr/bin/" first becomes "/usr/bin"; the
    // parent is then "/usr" for both spellings.
    if (!bin.has_filename()) {
        bin = bin.parent_path();
    }
    return bin.parent_path();
}

}  // namespace

std::string ProgramPaths::programFolder()
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("./") : withSlash(exe.parent_path());
}

std::string ProgramPaths::dataFolder(const std::string& binFolder)
{
    return withSlash(prefixOf(binFolder) / "share" / "cribbage");
}

std::string ProgramPaths::siteFolder(const std::string& binFolder)
{
    return withSlash(prefixOf(binFolder) / "share" / "cribbage-server" / "web");
}

std::string ProgramPaths::configFolder(const std::string& binFolder)
{
    const fs::path prefix = prefixOf(binFolder);
    const fs::path etc = prefix.filename() == "usr" ? prefix.parent_path() / "etc" : prefix / "etc";
    return withSlash(etc / "cribbage");
}
